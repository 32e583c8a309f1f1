# Makes the package as a user would and unpacks it as dpkg installs it: builds
# the program and its compressed documents as they are now, packs them with
# cpack, and unpacks the .deb into a fresh root.
#   cmake -D BUILD_DIR=<build tree> -D PACKAGE_DIR=<out> -D CPACK=<cpack>
#         -P make_package.cmake
# Leaves <out>/<name>.deb and <out>/root, or <out>/skipped.txt saying why not.
file(REMOVE_RECURSE ${PACKAGE_DIR})
file(MAKE_DIRECTORY ${PACKAGE_DIR})

find_program(DPKG_DEB dpkg-deb)
if(NOT DPKG_DEB)
  set(reason "package not built: dpkg-deb is missing; Debian's dpkg, dpkg-dev and lintian are needed (scripts/test installs them)")
  file(WRITE ${PACKAGE_DIR}/skipped.txt "${reason}\n")
  message(STATUS "${reason}")
  return()
endif()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed (${status}):\n${output}")
  endif()
endfunction()

# cpack builds nothing itself (packaging.cmake), so the program it packs is
# whatever was built last; build it now.
run(${CMAKE_COMMAND} --build ${BUILD_DIR} --target coatwise coatwise_documents --parallel 2)
# cpack gives the .deb's own members the modes of the files it wrote them
# from, which follow the umask; a package for others is packed under 022.
run(sh -c "umask 022 && exec \"$@\"" cpack ${CPACK} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake
    -B ${PACKAGE_DIR})
file(REMOVE_RECURSE ${PACKAGE_DIR}/_CPack_Packages)

file(GLOB packages ${PACKAGE_DIR}/*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "cpack made ${count} packages, not one: ${packages}")
endif()
run(${DPKG_DEB} -x ${packages} ${PACKAGE_DIR}/root)
