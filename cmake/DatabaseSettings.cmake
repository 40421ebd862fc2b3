# qv_database_settings(<file>): the QV_* settings of a database.env file as
# variables of the caller. The file is read again at every configuration,
# and a change to it configures the build again: a new password reaches the
# next build with nothing deleted. Only the port may be set apart
# (-DQV_DB_PORT), as the scripts do for a server on another port; else it
# follows the file too.
function(qv_database_settings file)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(STRINGS ${file} _settings REGEX "^QV_[A-Z_]+=")
  foreach(_line ${_settings})
    string(REGEX MATCH "^(QV_[A-Z_]+)=(.*)$" _match "${_line}")
    set(_key ${CMAKE_MATCH_1})
    string(REGEX REPLACE "^'(.*)'$" "\\1" _value "${CMAKE_MATCH_2}")
    # A password goes into SQL, a C++ string and the scripts' shell as it
    # stands: only characters that mean nothing to any of them.
    if(_key MATCHES "PASSWORD$" AND NOT _value MATCHES "^[A-Za-z0-9!#%*+,./:=?@^_~-]+$")
      message(FATAL_ERROR "Senha ${_key} em ${file} vazia ou com caractere não aceito: "
        "use letras, dígitos e !#%*+,-./:=?@^_~")
    endif()
    if(_key STREQUAL "QV_DB_PORT")
      # The cached port follows the file unless it was set apart from it.
      if(NOT DEFINED CACHE{QV_DB_PORT} OR "$CACHE{QV_DB_PORT}" STREQUAL "$CACHE{_QV_DB_PORT_OF_FILE}")
        set(QV_DB_PORT "${_value}" CACHE STRING "Port of the private database server" FORCE)
      endif()
      set(_QV_DB_PORT_OF_FILE "${_value}" CACHE INTERNAL "")
      set(QV_DB_PORT "$CACHE{QV_DB_PORT}" PARENT_SCOPE)
    else()
      # Older builds cached these; the file's value is the one that counts.
      unset(${_key} CACHE)
      # The server's certificate authority, copied into the checkout: a
      # relative path is the checkout's, and the program gets it whole.
      if(_key STREQUAL "QV_DB_CA_FILE" AND NOT _value STREQUAL "")
        get_filename_component(_value "${_value}" ABSOLUTE BASE_DIR "${CMAKE_SOURCE_DIR}")
      endif()
      set(${_key} "${_value}" PARENT_SCOPE)
    endif()
  endforeach()
endfunction()
