# Reproducible binaries: the same commit built in two folders, at two times, gives the same
# bytes. The compiler writes source paths into the objects (__FILE__, debug information);
# they are recorded relative to the source tree, and the build folder's own files (the
# mended JUCE, generated headers) under "build", wherever the tree and the folder are.
# Dates: juce_core's compile date is mended away (cmake/juce-mends/); the package's file
# times, man pages and changelog take SOURCE_DATE_EPOCH from the last commit
# (packaging/make-deb.sh).
#
# The maps are written after the source map so that, for a build folder inside the tree,
# the build folder's map wins (GCC applies the last matching map).
add_compile_options(
    "-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=./"
    "-ffile-prefix-map=${CMAKE_BINARY_DIR}/=build/")
