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
