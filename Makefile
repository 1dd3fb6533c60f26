# make run      installs what the game needs, builds the game alone and plays
# make test     installs what is missing, builds and runs every test
# make install  installs the game under PREFIX (default /usr/local), honouring DESTDIR
# make deb      builds a Debian package in $(BUILD)/
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
GAME_PACKAGES := g++ cmake make pkg-config libsdl2-dev libgl-dev libimgui-dev libstb-dev \
                 fonts-dejavu-core
PACKAGES := $(GAME_PACKAGES) \
            libgtest-dev libbenchmark-dev xvfb xauth libgl1-mesa-dri \
            desktop-file-utils appstream groff-base lintian dpkg-dev fakeroot file
DEB_PACKAGES := $(GAME_PACKAGES) dpkg-dev fakeroot file
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: run test build game install deb deps game-deps deb-deps clean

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

deps: PACKAGES_WANTED = $(PACKAGES)
game-deps: PACKAGES_WANTED = $(GAME_PACKAGES)
deb-deps: PACKAGES_WANTED = $(DEB_PACKAGES)

# apt-get update runs only when something is missing.
deps game-deps deb-deps:
	@missing=""; for p in $(PACKAGES_WANTED); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y $$missing; \
	fi

clean:
	rm -rf $(BUILD)
