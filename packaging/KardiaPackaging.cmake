# make package: CPack's DEB generator builds kardia_<version>_amd64.deb (the
# application) and kardia-server_<version>_amd64.deb (the server and its
# service). dpkg-shlibdeps finds the libraries they link; the packages
# below are what they load at run time without linking it.
set(KARDIA_APP_RUNTIME_DEPENDS
    # QML modules the views import
    qml6-module-qtqml qml6-module-qtqml-workerscript qml6-module-qtquick
    qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-templates
    qml6-module-qtquick-window
    # the save dialog of "Export…", and the files its own (not the desktop's) version lists
    qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel
    # window system, local database, icon and TLS plug-ins
    qt6-qpa-plugins libqt6sql6-sqlite libqt6svg6
    # speech out, recording and playback
    "qt6-speech-flite-plugin | qt6-speech-speechd-plugin"
    gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
    # the recogniser's model and the icon font
    pocketsphinx-en-us fonts-material-design-icons-iconfont)
set(KARDIA_SERVER_RUNTIME_DEPENDS
    libqt6sql6-sqlite
    # the Bible texts it serves
    sword-text-kjv sword-text-web sword-text-sparv)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kardia)
set(CPACK_PACKAGE_VENDOR "The Kardia developers")
set(CPACK_PACKAGE_CONTACT "Kardia developers <kardia@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL app server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://kardia.example.org/)

set(CPACK_DEBIAN_APP_PACKAGE_NAME kardia)
set(CPACK_DEBIAN_APP_PACKAGE_SECTION education)
list(JOIN KARDIA_APP_RUNTIME_DEPENDS ", " CPACK_DEBIAN_APP_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_APP_PACKAGE_RECOMMENDS kardia-server)
set(CPACK_COMPONENT_APP_DESCRIPTION "learn Bible passages and short texts by heart
Kardia is a desktop application for memorising Bible passages, poems and
sayings. Items come from a shared library of tags or are written by the
user, and each is practised in several modes (look over, record and
listen, rearrange, speak with offline speech recognition, type), scheduled
by spaced repetition. It talks to a kardia-server on this machine or
elsewhere.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME kardia-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
list(JOIN KARDIA_SERVER_RUNTIME_DEPENDS ", " CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS "libqt6sql6-psql, postgresql")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "reference server of the Kardia memorisation application
kardia-server serves the Kardia application: sign-in by a code sent by
e-mail, the shared library of tags and items, practice lists and
schedules, and public-domain Bible text from SWORD. It keeps its data in
SQLite or in a PostgreSQL database that several instances share, and runs
as a hardened systemd service behind a TLS proxy, with health and
Prometheus metrics endpoints.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_LIST_DIR}/server/conffiles
    ${CMAKE_CURRENT_LIST_DIR}/server/postinst
    ${CMAKE_CURRENT_LIST_DIR}/server/prerm
    ${CMAKE_CURRENT_LIST_DIR}/server/postrm)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Per package: its manual page, the copyright notice and the changelog,
# compressed as Debian wants them.
set(packaging_dir ${CMAKE_BINARY_DIR}/packaging)
set(compressed)
foreach(source docs/man/man1/kardia.1 docs/man/man8/kardia-server.8 packaging/doc/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${packaging_dir}/${name}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${packaging_dir}
      COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/${source} > ${packaging_dir}/${name}.gz
      DEPENDS ${CMAKE_SOURCE_DIR}/${source})
  list(APPEND compressed ${packaging_dir}/${name}.gz)
endforeach()
add_custom_target(kardia_package_docs ALL DEPENDS ${compressed})
install(FILES ${packaging_dir}/kardia.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT app)
install(FILES ${packaging_dir}/kardia-server.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT server)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/doc/copyright ${packaging_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kardia COMPONENT app)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/doc/copyright ${packaging_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kardia-server COMPONENT server)
include(CPack)
