# Assembles the package folder exactly as the launcher expects it. Each program
# or data generator adds itself here once it exists; the folders come first so
# that a fresh build always has the tree.
add_custom_target(korrin_package ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORRIN_PACKAGE_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORRIN_PACKAGE_DIR}/Demo1
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORRIN_PACKAGE_DIR}/Demo2
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORRIN_PACKAGE_DIR}/demo3
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORRIN_PACKAGE_DIR}/demo4
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORRIN_PACKAGE_DIR}/demo5
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORRIN_PACKAGE_DIR}/directx
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KORRIN_PACKAGE_DIR}/setup
  COMMENT "Assembling the package folder ${KORRIN_PACKAGE_DIR}")

if(TARGET korrindemo)
  add_dependencies(korrin_package korrindemo)
  add_custom_command(TARGET korrin_package POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:korrindemo> ${KORRIN_PACKAGE_DIR}/korrindemo)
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
