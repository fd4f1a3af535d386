# What `cmake --graphviz` draws (scripts/layers.sh): the project's libraries
# and programs, without the system's libraries and the test, benchmark and
# fuzz programs, which link everything.
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "brivel_.*_tests" brivel_bench brivel_profile_writer brivel_fake_locked_saver ".*_fuzzer" brivel_sanitizer_defaults)
