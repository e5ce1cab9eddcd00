# Two commands do all set-up on a fresh Debian 12 machine: `make play` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps configure build play test bench fuzz clean content-check soak

deps:
	@bash tools/install_deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/lumo $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

bench: build
	./$(BUILD)/tests/lumo_bench --benchmark_min_time=0.2

fuzz: deps
	@bash tools/fuzz.sh

soak: build
	@bash tools/soak.sh $(BUILD)

content-check: deps
	@bash tools/check_reproducible.sh

clean:
	rm -rf $(BUILD)
