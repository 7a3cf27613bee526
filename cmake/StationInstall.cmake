# `cmake --install` lays out the program folder: the programs, the cipher library, the modules,
# the tools, the default pictures and manual side by side, as the programs expect them, and the
# VAN host simulator with the key generator (the demo's host). CPack turns that folder into two
# Debian packages below /opt/kelmarfb, owned by root (README, "Building the packages"):
#  - kelmarfb-station, what a branch runs: component `station`, with the desktop launchers,
#    the systemd units and the maintainer scripts that make the clerks' group and the station
#    folder (/var/lib/kelmarfb, named in /etc/kelmarfb/station);
#  - kelmarfb-vanhost-sim, the VAN host simulator and the key generator, for training and
#    tests: component `vanhost_sim`. A branch never needs it.
# The station folder itself is laid out by `kelmar-station init`.

# Folders made by the install and by CPack get these modes whatever the packager's umask; files
# get the modes install() gives them (programs and libraries 0755, the rest 0644).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/package/folder_modes.cmake)

# What each package holds; a new program goes into one of these lists.
set(STATION_PACKAGE_PROGRAMS kelmarfb vanlink kelmar-station kelmar-chain kelmar-initdb
    kelmar-transfer kelmar-hq ${STATION_PROGRAMS})
set(STATION_SIMULATOR_PROGRAMS vanhost kelmar-keygen)
# systemd units, shipped disabled: the evening send and morning receive (README, "Scheduling the
# evening send and the morning receive"), the daily backup (README, "Backing up and restoring a
# station") and the head office's kelmar-hq (README, "A chain's head office"). Those with an
# [Install] section are the ones an administrator may enable; the maintainer scripts stop and
# disable them when the package is removed.
set(STATION_SYSTEMD_UNITS
    ${CMAKE_SOURCE_DIR}/link/console/systemd/kelmarfb-send.service
    ${CMAKE_SOURCE_DIR}/link/console/systemd/kelmarfb-send.timer
    ${CMAKE_SOURCE_DIR}/link/console/systemd/kelmarfb-receive.service
    ${CMAKE_SOURCE_DIR}/link/console/systemd/kelmarfb-receive.timer
    ${CMAKE_SOURCE_DIR}/package/systemd/kelmarfb-backup.service
    ${CMAKE_SOURCE_DIR}/package/systemd/kelmarfb-backup.timer
    ${CMAKE_SOURCE_DIR}/package/systemd/kelmar-hq.service)

install(TARGETS ${STATION_PACKAGE_PROGRAMS} RUNTIME DESTINATION . COMPONENT station)
# The station's own modules, loaded by the shell from the program folder, and the cipher library.
install(TARGETS ${STATION_MODULES} VRRsaSeed LIBRARY DESTINATION . COMPONENT station)
install(FILES ${STATION_DEFAULT_PATHS} DESTINATION . COMPONENT station)
install(FILES ${CMAKE_SOURCE_DIR}/station/sql/README.md DESTINATION doc RENAME schema-README.md
        COMPONENT station)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION doc COMPONENT station)
install(TARGETS ${STATION_SIMULATOR_PROGRAMS} RUNTIME DESTINATION . COMPONENT vanhost_sim)
install(FILES ${CMAKE_SOURCE_DIR}/vanhost/README.md DESTINATION doc RENAME vanhost-README.md
        COMPONENT vanhost_sim)
# Launchers in the desktop's menu and the units where systemd finds them: only the package puts
# them there, never an install into a folder of one's own (the demo's).
install(FILES ${CMAKE_SOURCE_DIR}/package/kelmarfb.desktop ${CMAKE_SOURCE_DIR}/package/vanlink.desktop
        DESTINATION /usr/share/applications COMPONENT desktop EXCLUDE_FROM_ALL)
install(FILES ${STATION_SYSTEMD_UNITS} DESTINATION /lib/systemd/system
        COMPONENT systemd EXCLUDE_FROM_ALL)

set(station_enabled_units)
foreach(unit ${STATION_SYSTEMD_UNITS})
  file(STRINGS ${unit} install_section REGEX "^\\[Install\\]")
  if(install_section)
    get_filename_component(unit_name ${unit} NAME)
    list(APPEND station_enabled_units ${unit_name})
  endif()
endforeach()
list(JOIN station_enabled_units " " STATION_ENABLED_UNITS)
set(station_maintainer_scripts)
foreach(script postinst prerm postrm)
  configure_file(${CMAKE_SOURCE_DIR}/package/debian/${script}.in
                 ${CMAKE_BINARY_DIR}/package/debian/${script} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  list(APPEND station_maintainer_scripts ${CMAKE_BINARY_DIR}/package/debian/${script})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelmarfb)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "station team <station@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX ${STATION_PACKAGE_PREFIX})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL station desktop systemd vanhost_sim)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_COMPONENT_STATION_GROUP station)
set(CPACK_COMPONENT_DESKTOP_GROUP station)
set(CPACK_COMPONENT_SYSTEMD_GROUP station)
set(CPACK_COMPONENT_VANHOST_SIM_GROUP vanhost_sim)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Depends: the shared libraries the programs and libraries link (dpkg-shlibdeps, versioned), plus
# what they load or use without linking it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

set(CPACK_DEBIAN_STATION_PACKAGE_NAME kelmarfb-station)
set(CPACK_DEBIAN_STATION_DESCRIPTION "Firm-banking station: link program, shell and tools")
set(CPACK_DEBIAN_STATION_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, passwd, fonts-nanum, qt6-translations-l10n")
set(CPACK_DEBIAN_STATION_PACKAGE_CONTROL_EXTRA ${station_maintainer_scripts})

set(CPACK_DEBIAN_VANHOST_SIM_PACKAGE_NAME kelmarfb-vanhost-sim)
set(CPACK_DEBIAN_VANHOST_SIM_DESCRIPTION
    "Firm-banking station: VAN host simulator and key generator, for training and tests")
include(CPack)
