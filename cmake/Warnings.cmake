# Applied to our own targets only: system headers of the libraries stay quiet.
function(hs_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()
