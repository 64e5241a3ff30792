# Lay the files that lie beside the program out next to the built executable, so the build
# tree runs as is, and install the same folder.
file(MAKE_DIRECTORY ${QM_PROGRAM_DIR}/data)
add_custom_target(program_folder ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources/program ${QM_PROGRAM_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QM_PROGRAM_DIR}/data
  COMMENT "Laying out the program folder")
add_dependencies(Qmark program_folder)
include(GNUInstallDirs)
install(DIRECTORY ${QM_PROGRAM_DIR}/ DESTINATION ${CMAKE_INSTALL_LIBDIR}/quillmark USE_SOURCE_PERMISSIONS)
