# Describes the Debian package that `cpack` builds from an installed tree.

set(VORLANT_PACKAGE_MAINTAINER
    "Vorlant maintainers <maintainers@users.noreply.c-seed-6612d50e.example>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VORLANT_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "convert fixed-column listings into colour-coded BBS bulletins")
set(CPACK_PACKAGE_DESCRIPTION
    "vorlant reads a plain, fixed-column text listing, such as a list of boards or
files, and writes a bulletin: the same lines with @X colour codes inserted, so
that bulletin-board software shows rule lines, headings, each of six entry
columns and a closing block in their own colours. It is a one-shot tool with
no options, meant to be run by hand or from a nightly job; its exit status
tells a script whether the conversion succeeded.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VORLANT_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps (from dpkg-dev) works out the library packages it needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS ansilove)

include(CPack)
