# Libraries from Debian's packages that the framework uses besides JUCE.

find_package(PkgConfig REQUIRED)
pkg_check_modules(KOBU_ZSTD REQUIRED IMPORTED_TARGET libzstd)

# PCRE2 (8-bit) behind the pattern searches, which bound the work of every search.
pkg_check_modules(KOBU_PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)

# The time-stretch libraries: SoundTouch behind the default stretch engine, Rubber Band
# (real-time mode) behind the second one.
pkg_check_modules(KOBU_SOUNDTOUCH REQUIRED IMPORTED_TARGET soundtouch)
pkg_check_modules(KOBU_RUBBERBAND REQUIRED IMPORTED_TARGET rubberband)

# FFTW (single precision) behind the partitioned convolvers of the convolution engine.
pkg_check_modules(KOBU_FFTW3F REQUIRED IMPORTED_TARGET fftw3f)

# rlottie behind the Lottie animations of script panels and the Lottie development panel.
pkg_check_modules(KOBU_RLOTTIE REQUIRED IMPORTED_TARGET rlottie)

find_package(nlohmann_json 3 CONFIG REQUIRED)

# Eigen (header-only) behind the inference of the neural-network models.
find_package(Eigen3 3.3 CONFIG REQUIRED NO_MODULE)

# The moodycamel queues are header-only: include them as <concurrentqueue/concurrentqueue.h>
# and <readerwriterqueue/readerwriterqueue.h>.
find_path(KOBU_CONCURRENTQUEUE_INCLUDE concurrentqueue/concurrentqueue.h REQUIRED)
find_path(KOBU_READERWRITERQUEUE_INCLUDE readerwriterqueue/readerwriterqueue.h REQUIRED)
add_library(kobu_moodycamel INTERFACE)
target_include_directories(kobu_moodycamel SYSTEM INTERFACE
    "${KOBU_CONCURRENTQUEUE_INCLUDE}" "${KOBU_READERWRITERQUEUE_INCLUDE}")

if(KOBU_BUILD_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()

if(KOBU_BUILD_BENCHMARKS)
    find_package(benchmark REQUIRED)
    # The pitch tracker's benchmark runs beside libaubio's detector.
    pkg_check_modules(KOBU_AUBIO REQUIRED IMPORTED_TARGET aubio)
endif()
