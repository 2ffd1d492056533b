# What `cmake --install` puts in the GNU install folders: the two shared libraries, the
# exported and platform headers, the example host, a CMake package and a pkg-config module.
# A fuzzing or ThreadSanitizer tree is not a product and installs nothing.
if(KIV_FUZZ OR KIV_TSAN)
  return()
endif()

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Inside the tree the targets use the source folders; installed, the one include folder.
set_target_properties(kivplatform PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
    "$<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/platform/include>;$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
set_target_properties(kivcaptioning PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
    "$<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>;$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
# The exported headers are C++20; a host that links the targets compiles as C++20.
target_compile_features(kivplatform INTERFACE cxx_std_20)
target_compile_features(kivcaptioning INTERFACE cxx_std_20)
# The installed converter finds the libraries beside it, wherever the tree is moved.
file(RELATIVE_PATH KIV_BIN_TO_LIB ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
set_target_properties(kivcaption-convert PROPERTIES INSTALL_RPATH "$ORIGIN/${KIV_BIN_TO_LIB}")

install(TARGETS kivplatform kivcaptioning EXPORT kivcaptioningTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS kivcaption-convert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY include/kivcaptioning platform/include/kivcore platform/include/kivmediatypes
                  platform/include/kivappsupport
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")

set(KIV_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/kivcaptioning)
install(EXPORT kivcaptioningTargets NAMESPACE kivcaptioning:: DESTINATION ${KIV_CMAKE_DIR})
configure_package_config_file(cmake/kivcaptioningConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/kivcaptioningConfig.cmake
                              INSTALL_DESTINATION ${KIV_CMAKE_DIR})
# The SONAME carries the major version, so every release of one major version links alike.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/kivcaptioningConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kivcaptioningConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/kivcaptioningConfigVersion.cmake
        DESTINATION ${KIV_CMAKE_DIR})

configure_file(cmake/kivcaptioning.pc.in ${CMAKE_CURRENT_BINARY_DIR}/kivcaptioning.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kivcaptioning.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Installs this tree into a staging folder and builds a small host against it both ways.
# The host of a sanitized tree links the sanitizer runtime as the libraries do.
add_test(NAME staged_install
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/install/check-install.sh ${CMAKE_CURRENT_BINARY_DIR}
                 ${CMAKE_CURRENT_SOURCE_DIR}/tests/install/host ${CMAKE_CURRENT_SOURCE_DIR}/tests/data
                 ${CMAKE_CXX_COMPILER} "${CMAKE_CXX_COMPILER_LAUNCHER}" "${KIV_SAN_FLAGS}")
set_tests_properties(staged_install PROPERTIES SKIP_RETURN_CODE 77)
