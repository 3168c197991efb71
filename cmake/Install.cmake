# Install rules: `cmake --install build --prefix DIR` lays out the programs
# as Debian lays out a game. The package folder keeps the layout of
# build/package (the launcher finds its data beside its own executable) in
# one folder, since it mixes programs and data; the commands are relative
# symbolic links into it; the desktop entry, the icons, the AppStream
# metadata and the manual pages go where the desktop and man look for them.
# The Debian package's own files (debian/: the copyright, the changelog, the
# lintian overrides) are debhelper's to install, as is the compression of
# the manual pages.
#
#   lib/games/korrindemo/                     the package folder
#   lib/games/korrindemo/clip_decoder.so      the clip plugin (KORRIN_CLIP_PLUGIN)
#   games/korrindemo, games/KEST_W95          the commands
#   share/applications/<id>.desktop           the menu entry
#   share/icons/hicolor/<n>x<n>/apps/<id>.png the icon, n = 16 ... 256
#   share/metainfo/<id>.metainfo.xml          the AppStream metadata
#   share/man/man6/{korrindemo,KEST_W95}.6    the manual pages

set(KORRIN_INSTALL_FOLDER lib/games/korrindemo)
set(KORRIN_INSTALL_COMMANDS games)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(staged ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${staged})

# --- The package folder: the programs, the generators' files and the folders,
# the empty ones too (their presence shows the Demo4 and Demo5 buttons).
install(TARGETS korrindemo RUNTIME DESTINATION ${KORRIN_INSTALL_FOLDER})
install(TARGETS KEST_W95 RUNTIME DESTINATION ${KORRIN_INSTALL_FOLDER}/demo3)
# The clip plugin, a shared object that is loaded, not run: not executable,
# as Debian installs its libraries.
install(TARGETS korrin_clip_plugin LIBRARY DESTINATION ${KORRIN_INSTALL_FOLDER}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
get_property(package_data GLOBAL PROPERTY KORRIN_PACKAGE_DATA)
foreach(file IN LISTS package_data)
  file(RELATIVE_PATH relative ${KORRIN_PACKAGE_DIR} ${file})
  get_filename_component(folder ${relative} DIRECTORY)
  install(FILES ${file} DESTINATION ${KORRIN_INSTALL_FOLDER}/${folder})
endforeach()
foreach(folder IN LISTS KORRIN_PACKAGE_FOLDERS)
  file(MAKE_DIRECTORY ${staged}/folders/${folder})
endforeach()
install(DIRECTORY ${staged}/folders/ DESTINATION ${KORRIN_INSTALL_FOLDER})

# --- The commands. The launcher finds its folder through /proc/self/exe,
# which names the link's target. KEST_W95 reads no file of its folder and
# keeps its log in the current folder or the user's state folder: started
# through the link it runs as the launcher starts it, from whatever folder.
file(RELATIVE_PATH to_folder /${KORRIN_INSTALL_COMMANDS} /${KORRIN_INSTALL_FOLDER})
file(MAKE_DIRECTORY ${staged}/commands)
file(CREATE_LINK ${to_folder}/korrindemo ${staged}/commands/korrindemo SYMBOLIC)
file(CREATE_LINK ${to_folder}/demo3/KEST_W95 ${staged}/commands/KEST_W95 SYMBOLIC)
install(FILES ${staged}/commands/korrindemo ${staged}/commands/KEST_W95 DESTINATION ${KORRIN_INSTALL_COMMANDS})

# --- The desktop's files.
configure_file(${packaging}/korrindemo.desktop.in ${staged}/${KORRIN_APP_ID}.desktop @ONLY)
configure_file(${packaging}/metainfo.xml.in ${staged}/${KORRIN_APP_ID}.metainfo.xml @ONLY)
install(FILES ${staged}/${KORRIN_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${staged}/${KORRIN_APP_ID}.metainfo.xml DESTINATION share/metainfo)
foreach(size IN LISTS KORRIN_THEME_ICON_SIZES)
  install(FILES ${KORRIN_THEME_ICON_DIR}/${size}x${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${KORRIN_APP_ID}.png)
endforeach()

# --- The manual pages, with the project's version. mandoc has nothing to say
# about them, down to matters of style.
set(pages)
foreach(page korrindemo.6 KEST_W95.6)
  configure_file(${packaging}/${page} ${staged}/man/${page} @ONLY)
  list(APPEND pages ${staged}/man/${page})
endforeach()
install(FILES ${pages} DESTINATION share/man/man6)
if(KORRIN_TESTS)
  add_test(NAME packaging_manual_pages COMMAND mandoc -T lint -W style ${pages})
  set_tests_properties(packaging_manual_pages PROPERTIES LABELS unit)
endif()
