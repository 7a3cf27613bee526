# `cmake --install` lays out the program folder: the programs, the cipher library, the modules,
# the tools, the VAN host simulator, the default pictures and manual side by side, as the programs
# expect them. CPack turns that folder into a Debian package below /opt/kelmarfb, owned by root,
# with desktop launchers and the maintainer scripts that make the clerks' group and the station
# folder (/var/lib/kelmarfb, named in /etc/kelmarfb/station). The station folder itself is laid
# out by `kelmar-station init`.
install(TARGETS kelmarfb vanlink kelmar-station kelmar-chain kelmar-initdb kelmar-keygen vanhost
        kelmar-transfer kelmar-hq RUNTIME DESTINATION .)
# The programs the shell's menu starts (자료백업, 통신환경설정, 통신에뮬레이터).
foreach(program ${STATION_PROGRAMS})
  install(TARGETS ${program} RUNTIME DESTINATION .)
endforeach()
# The station's own modules, loaded by the shell from the program folder.
foreach(module ${STATION_MODULES})
  install(TARGETS ${module} LIBRARY DESTINATION .)
endforeach()
install(TARGETS VRRsaSeed LIBRARY DESTINATION .)
install(FILES ${STATION_DEFAULT_PATHS} DESTINATION .)
# Launchers in the desktop's menu: only the package puts them there, never an install into a
# folder of one's own (the demo's).
install(FILES ${CMAKE_SOURCE_DIR}/package/kelmarfb.desktop ${CMAKE_SOURCE_DIR}/package/vanlink.desktop
        DESTINATION /usr/share/applications COMPONENT desktop EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/station/sql/README.md DESTINATION doc RENAME schema-README.md)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION doc)
# Units for the unattended evening send and morning receive: only the package puts them where
# systemd finds them, disabled until an administrator enables the timers (README, "Scheduling the
# evening send and the morning receive").
install(DIRECTORY ${CMAKE_SOURCE_DIR}/link/console/systemd/ DESTINATION /lib/systemd/system
        COMPONENT systemd EXCLUDE_FROM_ALL)
# The daily backup (README, "Backing up and restoring a station") and the head office's kelmar-hq
# (README, "A chain's head office"), disabled the same way.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/package/systemd/ DESTINATION /lib/systemd/system
        COMPONENT systemd EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelmarfb-station)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Firm-banking station: link program, shell and tools")
set(CPACK_PACKAGE_CONTACT "station team <station@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${STATION_PACKAGE_PREFIX})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified desktop systemd)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/package/debian/postinst ${CMAKE_SOURCE_DIR}/package/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6widgets6, libqt6gui6, libqt6network6, libqt6sql6, libqt6sql6-sqlite, libqt6sql6-psql, libssl3, passwd, fonts-nanum, qt6-translations-l10n, libqt6printsupport6, libxlsxwriter4, libminizip1, libarchive13, libcpp-httplib0.11")
include(CPack)
