# make run      installs what the game needs, builds the game alone and plays
# make test     installs what is missing, builds and runs every test
# make install  installs the game under PREFIX (default /usr/local), honouring DESTDIR
# make deb      builds a Debian package in $(BUILD)/
# make web      builds the browser version into $(WEB_BUILD)/
# make serve-web  serves it on http://127.0.0.1:$(WEB_PORT)/
# make windows  cross-builds the Windows program into $(WIN_BUILD)/ (zentrova.exe and a zip)
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
GAME_PACKAGES := g++ cmake make pkg-config libsdl2-dev libgl-dev libimgui-dev libstb-dev \
                 libx11-dev libxext-dev libxfixes-dev libpulse-dev fonts-dejavu-core
PACKAGES := $(GAME_PACKAGES) \
            libgtest-dev libbenchmark-dev xvfb xauth libgl1-mesa-dri openbox xdotool x11-utils \
            pulseaudio pulseaudio-utils \
            desktop-file-utils appstream groff-base lintian dpkg-dev fakeroot file \
            emscripten node-acorn chromium python3 \
            g++-mingw-w64-x86-64-posix mingw-w64 wine wine64
DEB_PACKAGES := $(GAME_PACKAGES) dpkg-dev fakeroot file
WEB_PACKAGES := $(GAME_PACKAGES) emscripten node-acorn python3
WIN_PACKAGES := $(GAME_PACKAGES) g++-mingw-w64-x86-64-posix mingw-w64
WEB_BUILD ?= build-web
WEB_PORT ?= 8000
WIN_BUILD ?= build-win
# emscripten's optimizer needs Debian's acorn.
export NODE_PATH := /usr/share/nodejs
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: run test build game install deb web serve-web windows deps game-deps deb-deps web-deps \
        win-deps clean

run: game
	./$(BUILD)/zentrova

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

build: deps
	cmake -S . -B $(BUILD) -DZT_TESTS=ON -DZT_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# A first configure leaves the tests and benchmarks out; a build folder that
# make test already set up keeps them, and only the game is rebuilt.
CONFIGURE_GAME = cmake -S . -B $(BUILD) $$([ -f $(BUILD)/CMakeCache.txt ] || \
                   echo -DZT_TESTS=OFF -DZT_BENCH=OFF) $(CMAKE_FLAGS)

game: game-deps
	$(CONFIGURE_GAME)
	cmake --build $(BUILD) -j $(JOBS) --target zentrova

install: game-deps
	$(CONFIGURE_GAME)
	cmake --build $(BUILD) -j $(JOBS) --target zentrova zt_install_data
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

deb: deb-deps
	$(CONFIGURE_GAME)
	cmake --build $(BUILD) -j $(JOBS) --target zentrova zt_install_data
	cd $(BUILD) && cpack -G DEB

# The page packs its resources with the desktop build's rescomp.
web: web-deps
	$(CONFIGURE_GAME)
	cmake --build $(BUILD) -j $(JOBS) --target rescomp
	emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DZT_RESCOMP=$(abspath $(BUILD))/tools/rescomp/rescomp
	cmake --build $(WEB_BUILD) -j $(JOBS) --target zentrova
	@echo "The page: $(WEB_BUILD)/ (index.html, page.js, zentrova.js, zentrova.wasm)"

# The Windows program packs its resources with the desktop build's rescomp
# too, and links everything in: zentrova.exe needs no DLL beside it.
windows: win-deps
	$(CONFIGURE_GAME)
	cmake --build $(BUILD) -j $(JOBS) --target rescomp
	cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DZT_RESCOMP=$(abspath $(BUILD))/tools/rescomp/rescomp $(CMAKE_FLAGS)
	cmake --build $(WIN_BUILD) -j $(JOBS)
	@echo "Windows: $(WIN_BUILD)/zentrova.exe and $(WIN_BUILD)/zentrova-*-windows-x64.zip"

serve-web: web
	@echo "Zentrova: http://127.0.0.1:$(WEB_PORT)/"
	cd $(WEB_BUILD) && python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

deps: PACKAGES_WANTED = $(PACKAGES)
game-deps: PACKAGES_WANTED = $(GAME_PACKAGES)
deb-deps: PACKAGES_WANTED = $(DEB_PACKAGES)
web-deps: PACKAGES_WANTED = $(WEB_PACKAGES)
win-deps: PACKAGES_WANTED = $(WIN_PACKAGES)

# apt-get update runs only when something is missing.
deps game-deps deb-deps web-deps win-deps:
	@missing=""; for p in $(PACKAGES_WANTED); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y $$missing; \
	fi

clean:
	rm -rf $(BUILD) $(WEB_BUILD) $(WIN_BUILD)
