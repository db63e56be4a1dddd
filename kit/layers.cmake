# The kit's layers, for its build (kit/CMakeLists.txt) and for the layout
# check (.ci/check-layout.cmake): the files of kit/ itself that make the DOS
# runtime, by name without extension. Every other file of kit/ is the pure
# core. A new file of the runtime is named here.
set(KIT_RUNTIME_FILES console dosdisk errorscreen files frames host_files marker program run tones)
