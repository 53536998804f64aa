# Installing the Debian way (GNUInstallDirs), and the .deb made from it by CPack.
#   cmake --install BUILD [--prefix DIR]     lays the program out under a prefix
#   cpack --config BUILD/CPackConfig.cmake   makes vanteo_VERSION_ARCH.deb
include(GNUInstallDirs)

set(VANTEO_APP_ID "example.vanteo.Vanteo")
set(VANTEO_RELEASE_DATE "2026-12-14")
set(VANTEO_MAINTAINER "Vanteo developers <dev@vanteo.example>")
set(VANTEO_HELPER_DIR "${CMAKE_INSTALL_LIBEXECDIR}/vanteo")
# A folder below lib/vanteo: in lib/vanteo itself CPack would add ldconfig calls that private
# modules do not need.
set(VANTEO_MODULE_DIR "${CMAKE_INSTALL_LIBDIR}/vanteo/modules")
set(VANTEO_PACKAGE_DOC_DIR "${CMAKE_INSTALL_DATADIR}/doc/vanteo")

# The program finds its helpers and modules and knows it is installed from the same directories.
get_filename_component(VANTEO_BIN_DIR_NAME "${CMAKE_INSTALL_FULL_BINDIR}" NAME)
file(RELATIVE_PATH VANTEO_HELPER_DIR_FROM_BIN "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBEXECDIR}/vanteo")
file(RELATIVE_PATH VANTEO_MODULE_DIR_FROM_BIN "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}/vanteo/modules")
configure_file("${CMAKE_CURRENT_LIST_DIR}/InstallPaths.h.in" "${VANTEO_GENERATED_DIR}/InstallPaths.h" @ONLY)
target_sources(vanteo_data PRIVATE "${VANTEO_GENERATED_DIR}/InstallPaths.h")

option(VANTEO_INSTALL "Install the program and make its package" ${PROJECT_IS_TOP_LEVEL})
if(NOT VANTEO_INSTALL)
  return()
endif()

# Whatever the builder's umask, the package holds directories as Debian wants them.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(packaging "${PROJECT_SOURCE_DIR}/packaging")
set(generated "${CMAKE_CURRENT_BINARY_DIR}/packaging")

install(TARGETS vanteo vanteo-cli RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
if(TARGET vanteo-convert)
  install(TARGETS vanteo-convert RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
endif()
install(TARGETS vanteo-jet-reader vanteo-xls-reader RUNTIME DESTINATION "${VANTEO_HELPER_DIR}")
get_property(modules GLOBAL PROPERTY VANTEO_MODULES)
# Shared libraries, so not executable (Debian policy 8.1).
install(TARGETS ${modules} LIBRARY DESTINATION "${VANTEO_MODULE_DIR}"
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# Menu entry, AppStream metadata and icons.
install(FILES "${packaging}/${VANTEO_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
configure_file("${packaging}/${VANTEO_APP_ID}.metainfo.xml.in" "${generated}/${VANTEO_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${generated}/${VANTEO_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${packaging}/icons/vanteo.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
foreach(size 16 32 48 64 128 256)
  install(FILES "${packaging}/icons/${size}/vanteo.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps")
endforeach()

# Manual pages and the package's changelog, compressed as Debian wants them (gzip -9n: no name,
# no time stamp, so the same sources give the same bytes).
find_program(VANTEO_GZIP gzip REQUIRED)
set(compressed_files)
function(vanteo_gzip_file source output)
  add_custom_command(OUTPUT "${output}"
    COMMAND "${VANTEO_GZIP}" -9nc "${source}" > "${output}"
    DEPENDS "${source}" VERBATIM)
  set(compressed_files ${compressed_files} "${output}" PARENT_SCOPE)
endfunction()
foreach(page vanteo vanteo-cli vanteo-convert)
  configure_file("${packaging}/man/${page}.1.in" "${generated}/${page}.1" @ONLY)
  vanteo_gzip_file("${generated}/${page}.1" "${generated}/${page}.1.gz")
  install(FILES "${generated}/${page}.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
endforeach()
configure_file("${packaging}/changelog.in" "${generated}/changelog" @ONLY)
vanteo_gzip_file("${generated}/changelog" "${generated}/changelog.gz")
add_custom_target(vanteo_packaging_files ALL DEPENDS ${compressed_files})
install(FILES "${generated}/changelog.gz" "${packaging}/copyright" DESTINATION "${VANTEO_PACKAGE_DOC_DIR}")

# The .deb: its dependencies are worked out from the binaries by dpkg-shlibdeps, plus what Qt
# loads at run time (database drivers, the window system plugins, its Chinese texts) and a
# font with Chinese characters.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "vanteo")
set(CPACK_PACKAGE_VENDOR "Vanteo")
set(CPACK_PACKAGE_CONTACT "${VANTEO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "driving-school trainee register")
set(CPACK_PACKAGE_DESCRIPTION
    "Vanteo keeps the trainee drivers of a driving school: identity, vehicle\n"
    "class, fees and the appointment and pass dates of the four test stages,\n"
    "one register per intake, with the school's income and expenses, printed\n"
    "reports and Excel export. The command-line tool vanteo-cli checks,\n"
    "counts, imports and exports registers and converts the registers of the\n"
    "older Access-based program.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${WebsiteAddress}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins, qt6-translations-l10n, fonts-noto-cjk | fonts-wqy-microhei")
set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")
include(CPack)
