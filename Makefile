# Project commands: make deps | run | test | test-sanitize | fuzz | package | bench | theory | theory-data | format | clean
# Windows, cross-built here: make windows-deps | windows | test-windows (see the README)
# The browser (WebAssembly), built here: make web-deps | web | test-web (see the README)

BUILD_DIR   ?= build
BENCH_DIR   ?= build-bench
SAN_DIR     ?= build-asan
FUZZ_SECONDS ?= 60
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
WERROR      := $(if $(filter true,$(CI)),ON,OFF)

# Every Debian package that the build, the tests and the program need.
PACKAGES := g++ make cmake pkg-config \
	libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev \
	libcairo2-dev libfontconfig-dev libfreetype-dev libharfbuzz-dev \
	libmupdf-dev libmujs-dev libgumbo-dev libopenjp2-7-dev libjbig2dec0-dev libjpeg-dev \
	nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev \
	fonts-dejavu-core fonts-liberation2 \
	libcli11-dev libplplot-dev plplot-driver-cairo \
	dpkg-dev fakeroot file desktop-file-utils appstream lintian \
	clang libclang-rt-14-dev xvfb libxtst-dev \
	fonts-roboto python3 parallel

.PHONY: deps configure build build-all run test sanitize-build test-sanitize fuzz package bench theory theory-data format clean
.PHONY: windows-deps windows test-windows web-deps web test-web

deps:
	@tools/install_deps.sh $(PACKAGES)

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DKELVARIUM_WERROR=$(WERROR) >/dev/null

# The programs, their resources and manual pages; the tests are built by `make test`.
build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target kelvarium_programs

build-all: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Both programs (the lab tool is small), not the tests.
run: build
	@$(BUILD_DIR)/kelvarium

test: build-all
	@cd $(BUILD_DIR) && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
		ctest -j $(JOBS) --output-on-failure --timeout 900

# The Debian package, written to $(BUILD_DIR)/package.
package: build
	@cd $(BUILD_DIR) && cpack -G DEB
	@ls $(BUILD_DIR)/package/*.deb

# One clang build serves the sanitized tests and the fuzz targets: the program, every
# test and every fuzz target with AddressSanitizer (leaks included) and
# UndefinedBehaviorSanitizer, instrumented for libFuzzer, lightly optimised.
sanitize-build: deps
	@CXX=clang++ cmake -S . -B $(SAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
		-DKELVARIUM_SANITIZE=ON -DKELVARIUM_FUZZ=ON -DKELVARIUM_WERROR=$(WERROR) >/dev/null
	@cmake --build $(SAN_DIR) -j $(JOBS)

# Every test against the sanitized build, in one process per core
# (tests/sanitizers/run.sh); the soak and the package check are left out.
test-sanitize: sanitize-build
	@tests/sanitizers/run.sh $(SAN_DIR) $(JOBS)

# Every fuzz target for FUZZ_SECONDS seconds (clang's libFuzzer);
# `make fuzz FUZZ_SECONDS=15` is the short run of CI.
fuzz: sanitize-build
	@tests/fuzz/run.sh $(SAN_DIR) $(FUZZ_SECONDS)

bench: deps
	@cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DKELVARIUM_BENCH=ON >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS) --target kelvarium_bench
	@SDL_VIDEODRIVER=dummy $(BENCH_DIR)/kelvarium_bench --benchmark_repetitions=5 \
		--benchmark_report_aggregates_only=true

# The theory PDFs (screen and print layouts) from docs/theory; needs LuaLaTeX.
theory:
	@tools/build_theory.sh

# Re-measures the numbers the theory documents quote (docs/theory/data) with kelvarium-lab.
theory-data: build
	@python3 tools/theory_data.py --lab $(BUILD_DIR)/kelvarium-lab --jobs $(JOBS)

# --- Windows -------------------------------------------------------------------------------
# Debian's MinGW-w64 cross compiler, wine to run what it builds, NSIS for the installer; the
# libraries are cross-built from Debian's source packages into a prefix under
# ~/.cache/kelvarium/mingw64 (tools/windows/build-deps.sh). None of this is needed by the
# targets above.
WIN_DIR ?= build-win
WINDOWS_PACKAGES := $(PACKAGES) g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
	mingw-w64-tools wine wine64 nsis meson ninja-build dpkg-dev xvfb xdotool \
	fonts-roboto-unhinted

windows-deps:
	@tools/install_deps.sh $(WINDOWS_PACKAGES)
	@JOBS=$(JOBS) tools/windows/build-deps.sh

# The programs, BUILD/Kelvarium-<version>-portable.zip and BUILD/Kelvarium-<version>-setup.exe.
windows: windows-deps
	@JOBS=$(JOBS) tools/windows/build.sh $(WIN_DIR)

# The test suite under wine, then the installer and the installed program under Xvfb.
test-windows: windows
	@JOBS=$(JOBS) tools/windows/test.sh $(WIN_DIR)

# --- The browser ------------------------------------------------------------------------------
# Debian's emscripten, with its cache under ~/.cache/kelvarium/emscripten; the libraries are
# built from Debian's source packages into a prefix under ~/.cache/kelvarium/web
# (tools/web/build-deps.sh); chromium and npm's puppeteer-core drive the page in the tests.
# None of this is needed by the targets above.
WEB_DIR ?= build-web
# Node.js and npm from Debian unless the machine has them already (from elsewhere, say).
WEB_NODE := $(if $(shell command -v npm 2>/dev/null),,nodejs npm)
WEB_PACKAGES := $(PACKAGES) emscripten $(WEB_NODE) chromium brotli ninja-build dpkg-dev \
	fonts-roboto-unhinted

web-deps:
	@tools/install_deps.sh $(WEB_PACKAGES)
	@JOBS=$(JOBS) tools/web/build-deps.sh

# WEB_DIR/site: the page, the program and its data, to be served by any static web server.
web: web-deps
	@JOBS=$(JOBS) tools/web/build.sh $(WEB_DIR)

# The test suite under Node.js, then the page in headless chromium.
test-web: web
	@JOBS=$(JOBS) tools/web/test.sh $(WEB_DIR)

format:
	@find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD_DIR) $(BENCH_DIR) $(SAN_DIR)
