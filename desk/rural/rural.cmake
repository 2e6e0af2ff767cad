# The rural-buildings lists: the subject sheet's template goes to the program folder's
# root, where the sheet looks for it. Its markers are described in desk/core/rural/RtfTemplate.h.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/mod_sog.rtf DESTINATION .)
