# Compiler warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra)
if(KORVO_WERROR)
  add_compile_options(-Werror)
endif()

if(KORVO_TSAN)
  add_compile_options(-fsanitize=thread -O1)
  add_link_options(-fsanitize=thread)
elseif(CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# lld links the sanitizer-instrumented test executables and programs several
# times faster than the default linker; used whenever the compiler can drive
# it (Debian's lld package, installed by scripts/setup).
option(KORVO_LLD "Link with lld when it is installed" ON)
if(KORVO_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld KORVO_HAVE_LLD)
  if(KORVO_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# The libraries and programs compile their files together too, up to eight
# in one unit, as the test executables do (cmake/KorvoTest.cmake): most of a
# file's compile is the Qt and GStreamer headers and their inline code, which
# a unit parses and instruments once for all its files. Helpers at file level
# therefore keep to an anonymous namespace with names of their own within the
# library; a file whose helpers clash with another's is marked with
# set_source_files_properties(<file> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# beside its library.
option(KORVO_UNITY "Compile the files of each library and program together" ON)
if(KORVO_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()
