# Run by cpack on the Debian package's tree after installing into it and
# before packing it (CPACK_PRE_BUILD_SCRIPTS in packaging.cmake).
#
# Debian's copyright file and changelog take the place of the plain notice
# and the licence that `cmake --install` puts in for any distribution: the
# copyright file carries the licence, and lintian would call a second copy an
# extra licence file.
#
# The modes of the packed files are the standard ones whatever the builder's
# umask: cpack packs the modes the tree has on disk, and under umask 077
# every directory would be drwx------, leaving the installed documents and
# icons unreadable to everyone but root.
set(tree ${CPACK_TEMPORARY_DIRECTORY})
set(prefix ${tree}${CPACK_PACKAGING_INSTALL_PREFIX})
if(NOT IS_DIRECTORY ${prefix}/bin)
  message(FATAL_ERROR "no ${prefix}/bin: the package's tree is not where this script looks")
endif()

if(CPACK_GENERATOR STREQUAL "DEB")
  file(REMOVE_RECURSE ${prefix}/share/licenses)
  file(REMOVE ${prefix}/share/doc/coatwise/README)
  file(COPY ${CPACK_COATWISE_DEBIAN_DOCUMENTS} DESTINATION ${prefix}/share/doc/coatwise)
endif()

file(GLOB_RECURSE entries LIST_DIRECTORIES true ${tree}/*)
foreach(entry IN LISTS entries)
  if(IS_SYMLINK ${entry})
    continue()
  elseif(IS_DIRECTORY ${entry} OR entry MATCHES "^${prefix}/s?bin/")
    file(CHMOD ${entry} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  else()
    file(CHMOD ${entry} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
endforeach()
