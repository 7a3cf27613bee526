# `cmake --install` lays out a station folder: the programs, the cipher library, the schema tool
# and the VAN host simulator side by side, as the programs expect them in their install root.
# CPack turns that folder into a Debian package below /opt/kelmarfb.
foreach(target kelmarfb vanlink kelmar-station kelmar-initdb kelmar-keygen vanhost)
  if(TARGET ${target})
    install(TARGETS ${target} RUNTIME DESTINATION .)
  endif()
endforeach()
if(TARGET kelmar-transfer)
  install(TARGETS kelmar-transfer RUNTIME DESTINATION .)
endif()
# The station's own modules, loaded by the shell from the program folder.
foreach(module ${STATION_MODULES})
  install(TARGETS ${module} LIBRARY DESTINATION .)
endforeach()
if(TARGET VRRsaSeed)
  install(TARGETS VRRsaSeed LIBRARY DESTINATION .)
endif()
# The folders a station works in: send/ is filled by the file builder modules, recv/ holds the
# received files (the link program makes the month and day folders below it).
install(DIRECTORY DESTINATION send)
install(DIRECTORY DESTINATION recv)
install(FILES ${CMAKE_SOURCE_DIR}/station/sql/README.md DESTINATION doc RENAME schema-README.md)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION doc)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelmarfb-station)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Firm-banking station: link program, shell and tools")
set(CPACK_PACKAGE_CONTACT "station team <station@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/kelmarfb)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6widgets6, libqt6network6, libqt6sql6, libqt6sql6-sqlite, libssl3, fonts-nanum, qt6-translations-l10n, libqt6printsupport6, libxlsxwriter4, libminizip1")
include(CPack)
