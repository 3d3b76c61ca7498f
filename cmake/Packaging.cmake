# Installation in the standard places of a desktop program, and the Debian
# package built from it by `cpack -G DEB`.

include(GNUInstallDirs)

set(BRELVO_APP_ID brelvo-excel-comparator)
set(BRELVO_ICON_SIZES 16 32 48 64 128 256)

install(TARGETS brelvo-excel-comparator RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/${BRELVO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/icons/${BRELVO_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size IN LISTS BRELVO_ICON_SIZES)
  install(FILES data/icons/${size}x${size}/${BRELVO_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${BRELVO_APP_ID})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Brelvo")
set(CPACK_PACKAGE_CONTACT "Brelvo <software@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compare two Excel worksheets by a key column")
set(CPACK_PACKAGE_DESCRIPTION "Brelvo Excel Comparator is a desktop tool with an Italian interface that
compares two worksheets (xlsx, xlsm, xls) by a key column. The keys can be
normalised (trimmed, spaces removed, lower or upper case, one regular
expression substitution) before they are compared. It writes a new xlsx
workbook with the rows of either file whose key is or is not in the other
file, or a left, right, inner or outer join of both.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://brelvo.example.com/")
# Depends comes from the shared libraries the executable really links (Tk,
# libxlsxwriter, libzip, PCRE2, ICU, ...), via dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
