# type274_need_node_packages(KIND FILE...): the npm packages pinned by the package-lock.json at
# the top of the source tree, installed with `npm ci` when one of the FILEs (paths under
# node_modules) is missing. KIND is RUNTIME, for the packages the build embeds (installed with
# --omit=dev), or DEVELOPMENT, for those and the tools of the tests. A tree that builds the
# tests installs both at once, so that it does not install twice.
function(type274_need_node_packages kind)
  set(node_modules ${PROJECT_SOURCE_DIR}/node_modules)
  set(missing)
  foreach(file IN LISTS ARGN)
    if(NOT EXISTS ${node_modules}/${file})
      list(APPEND missing ${file})
    endif()
  endforeach()
  if(NOT missing)
    return()
  endif()

  set(install ci)
  if(NOT kind STREQUAL "DEVELOPMENT" AND NOT TYPE274_TESTS)
    list(APPEND install --omit=dev)
  endif()
  find_program(NPM npm)
  if(NPM)
    list(JOIN install " " shown)
    message(STATUS "Installing the npm packages of package-lock.json (npm ${shown})")
    execute_process(COMMAND ${NPM} ${install} --no-audit --no-fund WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  endif()
  foreach(file IN LISTS missing)
    if(NOT EXISTS ${node_modules}/${file})
      message(FATAL_ERROR "${node_modules}/${file} is missing: run `npm ci` in ${PROJECT_SOURCE_DIR}")
    endif()
  endforeach()
endfunction()
