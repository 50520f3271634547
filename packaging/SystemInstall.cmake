# The installed program (ZPT_INSTALL_LAYOUT=system), as the Debian package holds
# it: the executables in bin/, the shipped data files in share/zpt-simulator/
# (copied into each user's data folder at the user's first start), the desktop
# entry, icon, catalogue entry, manual pages and copyright. `cpack` in the build
# folder makes the .deb; tools/check-package.sh builds and checks it.
set(ZPT_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(ZPT_PACKAGING_OUT ${CMAKE_CURRENT_BINARY_DIR}/packaging)
set(ZPT_MAINTAINER_MAIL "zpt-simulator@users.noreply.invalid")
set(ZPT_DEB_VERSION "${PROJECT_VERSION}-1")

install(TARGETS zpt-simulator RUNTIME DESTINATION bin)
install(TARGETS zpt-statistics LIBRARY DESTINATION ${ZPT_STATISTICS_MODULE_DIR})
# CPack's strip keeps the compiler's version note (.comment) in the executables;
# Debian's packages leave it out.
install(CODE "
  foreach(program bin/ZPT-Simulator bin/zpt-softkeyer ${ZPT_STATISTICS_MODULE_DIR}/zpt-statistics.so)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program}\")
  endforeach()
")
install(DIRECTORY data/ DESTINATION share/zpt-simulator)
install(FILES README.md DESTINATION share/zpt-simulator)

configure_file(${ZPT_PACKAGING_DIR}/zpt-simulator.desktop.in ${ZPT_PACKAGING_OUT}/${ZPT_APP_ID}.desktop @ONLY)
configure_file(${ZPT_PACKAGING_DIR}/metainfo.xml.in ${ZPT_PACKAGING_OUT}/${ZPT_APP_ID}.metainfo.xml @ONLY)
install(FILES ${ZPT_PACKAGING_OUT}/${ZPT_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${ZPT_PACKAGING_OUT}/${ZPT_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES desktop/ZPT-Simulator.svg DESTINATION share/icons/hicolor/scalable/apps RENAME ${ZPT_APP_ID}.svg)

# Manual pages and the changelog are installed compressed, without a time stamp
# in the gzip header so the package builds the same each time.
find_program(ZPT_GZIP gzip REQUIRED)
set(zpt_compressed)
foreach(page ZPT-Simulator.1 zpt-softkeyer.1)
  configure_file(${ZPT_PACKAGING_DIR}/${page}.in ${ZPT_PACKAGING_OUT}/${page} @ONLY)
  list(APPEND zpt_compressed ${ZPT_PACKAGING_OUT}/${page})
endforeach()
configure_file(${ZPT_PACKAGING_DIR}/changelog.in ${ZPT_PACKAGING_OUT}/changelog.Debian @ONLY)
list(APPEND zpt_compressed ${ZPT_PACKAGING_OUT}/changelog.Debian)
set(zpt_gz)
foreach(file IN LISTS zpt_compressed)
  add_custom_command(OUTPUT ${file}.gz
                     COMMAND ${ZPT_GZIP} -9nc ${file} > ${file}.gz
                     DEPENDS ${file}
                     VERBATIM)
  list(APPEND zpt_gz ${file}.gz)
endforeach()
add_custom_target(zpt_packaging_files ALL DEPENDS ${zpt_gz})
install(FILES ${ZPT_PACKAGING_OUT}/ZPT-Simulator.1.gz ${ZPT_PACKAGING_OUT}/zpt-softkeyer.1.gz DESTINATION share/man/man1)
install(FILES ${ZPT_PACKAGING_OUT}/changelog.Debian.gz ${ZPT_PACKAGING_DIR}/copyright
        DESTINATION share/doc/zpt-simulator)
install(FILES ${ZPT_PACKAGING_DIR}/lintian-overrides DESTINATION share/lintian/overrides RENAME zpt-simulator)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zpt-simulator)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "ZPT Simulator developers <${ZPT_MAINTAINER_MAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Morse-code (CW) contest trainer for radio amateurs")
# The extended description only: CPack puts the summary above it, indents each
# line by one blank and turns the empty line into the paragraph mark.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "ZPT Simulator lets one operator practise a short CW contest against
simulated callers, sounded by the built-in software keyer through the
sound card or by a hardware tone generator on a serial port. Every
contact is worked with the function keys, judged against what the
caller sent, logged and scored.

This package holds the trainer (ZPT-Simulator) and the software keyer
on its own (zpt-softkeyer).")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries linked are found by dpkg-shlibdeps; PortAudio is opened when the
# keyer first sounds, and Qt's platform plugins are loaded by Qt, so those are
# named here. The window icon is drawn by the program: no SVG plugin is needed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libportaudio2, qt6-qpa-plugins")
# liquid-dsp designs the receiver filter when it is there (a simpler filter stands in).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libliquid1")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
