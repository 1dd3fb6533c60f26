/*
 * Tests WindowRegistry, which keeps window classes under atoms and window records, here of type
 * TestRec, under handles. Each window is added against a class atom and takes that class's
 * procedure. The tests check which class names are accepted, that a class cannot be unregistered
 * while a window uses it, and that window handles are nonzero, not handed out again after removal,
 * and iterated in creation order.
 */
#include "platform/windowing/window_registry.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// The two procedures return different values, so a test can tell which one a class or window
// stored.
intptr_t ProcA(WindowHandle, uint32_t, uintptr_t, intptr_t) { return 1; }
intptr_t ProcB(WindowHandle, uint32_t, uintptr_t, intptr_t) { return 2; }

// A record type derived from WindowRecBase, used as the registry's template argument.
struct TestRec : WindowRecBase {
  int extra = 0;
};

TEST(WindowRegistry, ClassNamesMustBeNonEmptyUniqueAndHaveAProcedure) {
  struct Case {
    const char* name;
    WindowProc proc;
    bool accepted;
  };
  const Case cases[] = {
      {"Main", ProcA, true},   {"Other", ProcB, true}, {"Main", ProcB, false},
      {"", ProcA, false},      {nullptr, ProcA, false}, {"NoProc", nullptr, false},
      {"main", ProcA, true},  // names are compared exactly
  };
  WindowRegistry<TestRec> registry;
  for (const Case& c : cases) {
    // A zero atom means the name was refused. The second "Main" fails because the first is still
    // registered, so no lookup is done for it.
    ClassAtom atom = registry.RegisterClass(c.name, c.proc);
    EXPECT_EQ(atom != 0, c.accepted) << (c.name ? c.name : "(null)");
    if (atom) {
      ASSERT_NE(registry.FindClass(atom), nullptr);
      EXPECT_EQ(registry.FindClass(atom)->proc, c.proc);
    }
  }
}

TEST(WindowRegistry, AClassStaysWhileAWindowUsesItAndItsNameIsFreeAfter) {
  WindowRegistry<TestRec> registry;
  ClassAtom atom = registry.RegisterClass("Main", ProcA);
  // The visible and maximize bits are taken out of the stored style, leaving only the caption bit.
  // The extended style 0x80 is kept unchanged.
  TestRec* w = registry.Add(atom, "Title", kStyleVisible | kStyleMaximize | kStyleCaption, 0x80);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->proc, &ProcA);
  EXPECT_EQ(w->title, "Title");
  EXPECT_EQ(w->style, kStyleCaption);  // shown and maximized are states, not style
  EXPECT_EQ(w->exStyle, 0x80u);
  WindowHandle h = w->handle;

  // Unregistering fails while the window uses the class. Once Remove succeeds, the class can be
  // unregistered exactly once, and a second Remove of the same handle fails. After that the name
  // "Main" can be registered again.
  EXPECT_FALSE(registry.UnregisterClass(atom));
  EXPECT_TRUE(registry.Remove(h));
  EXPECT_FALSE(registry.Remove(h));
  EXPECT_TRUE(registry.UnregisterClass(atom));
  EXPECT_FALSE(registry.UnregisterClass(atom));
  EXPECT_EQ(registry.FindClass(atom), nullptr);
  EXPECT_NE(registry.RegisterClass("Main", ProcB), 0u);
}

TEST(WindowRegistry, WindowsNeedAClassAndNeverShareOrReuseAHandle) {
  WindowRegistry<TestRec> registry;
  // No class is registered yet, so the atom 0xC000 finds nothing and Add returns null.
  EXPECT_EQ(registry.Add(0xC000, "x", 0, 0), nullptr);
  ClassAtom atom = registry.RegisterClass("Main", ProcA);
  // A null title is stored as an empty string.
  WindowHandle first = registry.Add(atom, nullptr, 0, 0)->handle;
  EXPECT_NE(first, 0u);
  EXPECT_EQ(registry.Find(first)->title, "");
  registry.Remove(first);
  EXPECT_EQ(registry.Find(first), nullptr);
  WindowHandle second = registry.Add(atom, "b", 0, 0)->handle;
  WindowHandle third = registry.Add(atom, "c", 0, 0)->handle;
  EXPECT_NE(second, first);
  // The removed first handle is not handed out again, and later handles increase. Windows()
  // iterates from the lowest handle, so it starts at second.
  EXPECT_GT(third, second);
  EXPECT_EQ(registry.Windows().begin()->first, second);  // creation order
  EXPECT_EQ(registry.Find(0), nullptr);
}

}  // namespace
}  // namespace platform
