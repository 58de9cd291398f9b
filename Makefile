# Project commands: make deps | run | test | bench | theory | theory-data | format | clean

BUILD_DIR   ?= build
BENCH_DIR   ?= build-bench
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
WERROR      := $(if $(filter true,$(CI)),ON,OFF)

# Every Debian package that the build, the tests and the program need.
PACKAGES := g++ make cmake pkg-config \
	libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev \
	libcairo2-dev libfontconfig-dev libfreetype-dev libharfbuzz-dev \
	libmupdf-dev libmujs-dev libgumbo-dev libopenjp2-7-dev libjbig2dec0-dev libjpeg-dev \
	nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev \
	fonts-dejavu-core fonts-liberation2

.PHONY: deps configure build run test bench theory theory-data format clean

deps:
	@tools/install_deps.sh $(PACKAGES)

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DKELVARIUM_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@$(BUILD_DIR)/kelvarium

test: build
	@cd $(BUILD_DIR) && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
		ctest -j $(JOBS) --output-on-failure --timeout 300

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

format:
	@find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD_DIR) $(BENCH_DIR)
