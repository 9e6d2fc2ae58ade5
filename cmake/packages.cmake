# What cpack makes: on Windows one zip of the programs, their manuals and the
# licence; elsewhere a Debian package (cpack -G DEB) of the programs, their
# manual pages, the Vim files and the documents Debian asks for.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the crosstools authors")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

if(WIN32)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-windows-x86_64)
  include(CPack)
  return()
endif()

set(PACKAGE_MAINTAINER "the crosstools authors <crosstools@example.org>"
    CACHE STRING "Maintainer of the Debian package, as NAME <ADDRESS>")
find_program(GZIP gzip REQUIRED)
set(doc_dir share/doc/${PROJECT_NAME})
set(doc_build_dir ${PROJECT_BINARY_DIR}/doc)

# The Vim files where Debian's Vim looks for them.
install(DIRECTORY contrib/vim/ DESTINATION share/vim/vimfiles)

# The licence in Debian's machine-readable copyright format: the text of
# LICENSE after its copyright line, each line indented by one blank and an
# empty line written as " .".
file(READ LICENSE licence)
string(REGEX REPLACE "^.*\nCopyright[^\n]*\n+" "" licence "${licence}")
string(REGEX REPLACE "\n+$" "" licence "${licence}")
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(CONFIGURE OUTPUT ${doc_build_dir}/copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}

Files: *
Copyright: the crosstools authors
License: Expat
 ${licence}
")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)

# CHANGELOG.md as a Debian changelog, compressed like the manual pages.
add_custom_command(
  OUTPUT ${doc_build_dir}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md
          -DOUTPUT=${doc_build_dir}/changelog -DPACKAGE=${PROJECT_NAME}
          -DVERSION=${PROJECT_VERSION} -DMAINTAINER=${PACKAGE_MAINTAINER}
          -P ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake
  COMMAND ${GZIP} -9nf ${doc_build_dir}/changelog
  DEPENDS CHANGELOG.md cmake/debian_changelog.cmake
  COMMENT "Writing the Debian changelog from CHANGELOG.md"
  VERBATIM)
add_custom_target(package_documents ALL DEPENDS ${doc_build_dir}/changelog.gz)
install(FILES ${doc_build_dir}/copyright ${doc_build_dir}/changelog.gz DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "cross-assemblers for two 8-bit microcontrollers, S-record converter")
set(CPACK_PACKAGE_DESCRIPTION
    "asm-a and asm-b are two-pass cross-assemblers for two 8-bit microcontrollers
that share one core: they write S-record object files, listings with cycle
counts, symbol tables and cross-references, and diagnostics in the form that
editors and make read. srec-bin turns S-record files into flat binary images
for EPROM programmers and emulators. Vim files for both assemblers' sources
come along.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
