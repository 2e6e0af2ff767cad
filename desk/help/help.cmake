# The help pages, one per help context, in the program folder's "help" folder.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/guida.html ${CMAKE_CURRENT_LIST_DIR}/normativa.html DESTINATION help)
