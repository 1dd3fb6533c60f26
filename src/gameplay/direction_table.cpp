/*
 * Fills DirectionTable with 150 sin and 150 cos of every whole degree from OctantTable's 0 to 45
 * degree values, reflecting them over the rest of the circle. BuildDirectionTable, called through
 * DirectionTableInit, must run before anything reads the table.
 */
#include "gameplay/direction_table.h"

Direction DirectionTable[360];

const OctantPair OctantTable[46] = {
    {150, 0},   {149, 2},   {149, 5},   {149, 7},   {149, 10},  {149, 13},  {149, 15},
    {148, 18},  {148, 20},  {148, 23},  {147, 26},  {147, 28},  {146, 31},  {146, 33},
    {145, 36},  {144, 38},  {144, 41},  {143, 43},  {142, 46},  {141, 48},  {140, 51},
    {140, 53},  {139, 56},  {138, 58},  {137, 61},  {135, 63},  {134, 65},  {133, 68},
    {132, 70},  {131, 72},  {129, 75},  {128, 77},  {127, 79},  {125, 81},  {124, 83},
    {122, 86},  {121, 88},  {119, 90},  {118, 92},  {116, 94},  {114, 96},  {113, 98},
    {111, 100}, {109, 102}, {107, 104}, {106, 106},
};

void BuildDirectionTable() {
  // One octant is stored; the rest of the circle follows by reflection.
  for (int a = 0; a <= 44; ++a) {
    DirectionTable[a].s = OctantTable[a].sinPart;
    DirectionTable[a].c = OctantTable[a].cosPart;
  }
  // Swaps the parts of the mirror angle: 60 degrees reads OctantTable[30] with sine and cosine
  // exchanged. Entry 45 is written again here.
  for (int a = 45; a <= 90; ++a) {
    DirectionTable[a].s = OctantTable[90 - a].cosPart;
    DirectionTable[a].c = OctantTable[90 - a].sinPart;
  }
  // The second quadrant copies the first with cosine negated: 120 reads 60.
  for (int a = 91; a <= 180; ++a) {
    DirectionTable[a].s = DirectionTable[180 - a].s;
    DirectionTable[a].c = static_cast<int16_t>(-DirectionTable[180 - a].c);
  }
  // The lower half copies the upper with sine negated: 270 reads 90.
  for (int a = 181; a <= 359; ++a) {
    DirectionTable[a].s = static_cast<int16_t>(-DirectionTable[360 - a].s);
    DirectionTable[a].c = DirectionTable[360 - a].c;
  }
}

Status DirectionTableInit() {
  BuildDirectionTable();
  return S_OK;
}

void DirectionTableShutdown() {}
