# The Debian package of the Linux build, made after a build by
#   cpack --config build/linux/CPackConfig.cmake -B <folder>
# With SOURCE_DATE_EPOCH set (scripts/package takes the changelog's date) its files carry that
# time, and two builds of the same sources give the same bytes.
# It holds whatever the install() rules lay out: the program and its `snimar` link, its menu entry,
# its icons, its manual pages, and the copyright, changelog and lintian overrides (package/).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME snimar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Snimar")
set(CPACK_PACKAGE_CONTACT "Snimar team <team@snimar.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The first line is the short description package managers list; the rest is the long one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "whole-screen shot to a file at F12 / снимок экрана в файл по F12
Press F12 in the program's small window and the whole screen is saved as a BMP
file in the current folder, named after the date and time; a shot never
overwrites another. The window can hide in the notification area.

Нажмите F12 в маленьком окне программы, и весь экран сохранится в файл BMP в
текущей папке под именем из даты и времени; снимок никогда не затирает другой.
Окно можно убрать в область уведомлений.")
# The windows are laid out for Tahoma, which the program takes from fonts-wine (without it the
# texts are cut); the icons go into the hicolor theme, whose index.theme makes them found;
# xdg-open opens the About window's address, and nothing else needs it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wine, hicolor-icon-theme")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
# The libraries the program needs, read from the built executable when dpkg-dev is there, go
# before fonts-wine.
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS AND TARGET snimar)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/PackageDepends.cmake
    INPUT ${CMAKE_CURRENT_LIST_DIR}/PackageDepends.cmake.in)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/PackageDepends.cmake)
endif()

include(CPack)
