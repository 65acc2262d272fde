# Compiler warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra)
if(KORVO_WERROR)
  add_compile_options(-Werror)
endif()

if(KORVO_TSAN)
  add_compile_options(-fsanitize=thread -g -O1)
  add_link_options(-fsanitize=thread)
elseif(CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
