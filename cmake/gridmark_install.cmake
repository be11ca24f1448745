# `cmake --install` puts the library, the host libraries it links and all their headers under one
# prefix, with a package configuration, so that another project writes
#   find_package(gridmark CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE gridmark::gridmark)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(_gridmark_include ${CMAKE_INSTALL_INCLUDEDIR}/gridmark)
set(_gridmark_cmake ${CMAKE_INSTALL_LIBDIR}/cmake/gridmark)

# The installed libraries find each other next to themselves, wherever the tree is moved.
set_target_properties(gridmark ${GRIDMARK_HOST_LIBRARIES} PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS gridmark ${GRIDMARK_HOST_LIBRARIES}
  EXPORT gridmarkTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${_gridmark_include})

# Headers by folder: the library's own, the generated fragments its class bodies include, and
# every host library's include/.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/ ${PROJECT_SOURCE_DIR}/drv/
  DESTINATION ${_gridmark_include}
  FILES_MATCHING PATTERN "*.hpp" PATTERN "*.inc")
foreach(lib IN LISTS GRIDMARK_HOST_LIBRARIES)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/host/${lib}/include/ DESTINATION ${_gridmark_include})
endforeach()

install(EXPORT gridmarkTargets NAMESPACE gridmark:: DESTINATION ${_gridmark_cmake})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/gridmarkConfig.cmake.in
  ${PROJECT_BINARY_DIR}/gridmarkConfig.cmake INSTALL_DESTINATION ${_gridmark_cmake})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/gridmarkConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/gridmarkConfig.cmake
  ${PROJECT_BINARY_DIR}/gridmarkConfigVersion.cmake DESTINATION ${_gridmark_cmake})
