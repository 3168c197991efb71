# Assembles the package folder exactly as the launcher expects it (with the
# clip plugin, KORRIN_CLIP_PLUGIN, beside the launcher). Each program
# or data generator adds itself here once it exists (the generators name their
# files in the global property KORRIN_PACKAGE_DATA); the folders come first so
# that a fresh build always has the tree. The install rules (Install.cmake)
# lay out the same tree.
set(KORRIN_PACKAGE_FOLDERS Demo1 Demo2 demo3 demo4 demo5 directx setup)
set(make_folders)
foreach(folder IN LISTS KORRIN_PACKAGE_FOLDERS)
  list(APPEND make_folders COMMAND ${CMAKE_COMMAND} -E make_directory ${KORRIN_PACKAGE_DIR}/${folder})
endforeach()
add_custom_target(korrin_package ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORRIN_PACKAGE_DIR}
  ${make_folders}
  COMMENT "Assembling the package folder ${KORRIN_PACKAGE_DIR}")

if(TARGET korrindemo)
  add_dependencies(korrin_package korrindemo)
  add_custom_command(TARGET korrin_package POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:korrindemo> ${KORRIN_PACKAGE_DIR}/korrindemo)
endif()
if(TARGET korrin_clip_plugin)
  add_dependencies(korrin_package korrin_clip_plugin)
  add_custom_command(TARGET korrin_package POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:korrin_clip_plugin> ${KORRIN_PACKAGE_DIR}/${KORRIN_CLIP_PLUGIN})
endif()
if(TARGET KEST_W95)
  add_dependencies(korrin_package KEST_W95)
  add_custom_command(TARGET korrin_package POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:KEST_W95> ${KORRIN_PACKAGE_DIR}/demo3/KEST_W95)
endif()
if(TARGET demo3_waves)
  add_dependencies(korrin_package demo3_waves)
endif()
if(TARGET demo_data_files)
  add_dependencies(korrin_package demo_data_files)
endif()
