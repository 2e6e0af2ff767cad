# The list templates go to the program folder's root, where the lists look for them.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/uiu.frf ${CMAKE_CURRENT_LIST_DIR}/pendenti.frf DESTINATION .)
