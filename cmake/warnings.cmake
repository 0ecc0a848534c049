add_compile_options(-Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

# Only CI turns this on: a newer compiler may warn where ours does not, and must still build.
if(QUILLO_WERROR)
  add_compile_options(-Werror)
endif()
