# What keeps a fresh build of the program, its tests and benchmarks short
# (a CI machine has two cores): lighter debug information, a fast linker,
# precompiled headers shared by every target of one kind, and moc run only
# where a source needs it. None of it changes what the code does: the
# libraries and benchmarks keep their optimisation, and the build guards
# keep working.

# Line tables and function names are enough for backtraces; full variable
# information costs about a quarter of every compile. Set to -g to debug
# with variables (or build with CMAKE_BUILD_TYPE=Debug).
set(QV_DEBUG_INFO "-g1" CACHE STRING "Debug information flag of the RelWithDebInfo build")
add_compile_options("$<$<CONFIG:RelWithDebInfo>:${QV_DEBUG_INFO}>")
# The test programs' own sources (not the libraries they test, nor the
# benchmarks) are mostly expanded assertion macros: optimising them less and
# leaving out their debug information saves a fifth of their compile.
set(QV_TEST_PROGRAM_OPTIONS "$<$<CONFIG:RelWithDebInfo>:-O1;-g0>")

# mold, else lld, else the system linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=mold QV_HAVE_MOLD)
if(QV_HAVE_MOLD)
  add_link_options(-fuse-ld=mold)
else()
  check_linker_flag(CXX -fuse-ld=lld QV_HAVE_LLD)
  if(QV_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Headers precompiled once per kind of target (a header that cannot be used
# is reported: CMake compiles with -Winvalid-pch), widest last; each kind adds
# to the one before. "headless" is all that the libraries without a database
# may see, "steps" all that the libraries without widgets may see, so the
# no-sql and no-widgets guards still stop a source that includes more.
set(QV_PCH_headless <algorithm> <functional> <map> <memory> <optional> <vector>
  <QByteArray> <QDate> <QDateTime> <QHash> <QList> <QObject> <QString> <QStringList>
  <QVariant>)
set(QV_PCH_steps ${QV_PCH_headless} <QSqlDatabase> <QSqlError> <QSqlQuery> <QSqlRecord>)
set(QV_PCH_widgets ${QV_PCH_steps} <QAction> <QApplication> <QCheckBox> <QComboBox>
  <QFormLayout> <QGridLayout> <QGroupBox> <QHBoxLayout> <QHeaderView> <QKeyEvent> <QLabel>
  <QLineEdit> <QPushButton> <QRadioButton> <QTableView> <QVBoxLayout> <QWidget>)
# The test programs' header also carries the tests' printers of Qt's strings,
# so every test source has them and a failure shows its texts as text.
set(QV_PCH_tests ${QV_PCH_widgets} <gtest/gtest.h>
  ${CMAKE_SOURCE_DIR}/tests/support/QtPrinters.h)
set(QV_PCH_LINKS_headless Qt6::Core)
set(QV_PCH_LINKS_steps Qt6::Sql)
set(QV_PCH_LINKS_widgets Qt6::Widgets Qt6::Sql)
set(QV_PCH_LINKS_tests Qt6::Widgets Qt6::Sql GTest::gtest)

# The targets a target links, directly or through others of this build.
function(_qv_link_closure target out)
  set(_seen ${${out}})
  set(_todo ${target})
  while(_todo)
    list(POP_FRONT _todo _t)
    if(_t IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_t})
    if(NOT TARGET ${_t})
      continue()
    endif()
    get_target_property(_imported ${_t} IMPORTED)
    if(_imported)
      continue()
    endif()
    get_target_property(_type ${_t} TYPE)
    set(_links)
    if(NOT _type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_links ${_t} LINK_LIBRARIES)
    endif()
    get_target_property(_ilinks ${_t} INTERFACE_LINK_LIBRARIES)
    foreach(_l ${_links} ${_ilinks})
      # $<LINK_LIBRARY:WHOLE_ARCHIVE,x> and $<LINK_ONLY:x> name x.
      string(REGEX REPLACE "^\\$<LINK_LIBRARY:[^,>]*,([^>]*)>$" "\\1" _l "${_l}")
      string(REGEX REPLACE "^\\$<LINK_ONLY:([^>]*)>$" "\\1" _l "${_l}")
      if(_l AND NOT _l MATCHES "[$<>]" AND NOT _l MATCHES "-NOTFOUND$")
        list(APPEND _todo ${_l})
      endif()
    endforeach()
  endwhile()
  set(${out} ${_seen} PARENT_SCOPE)
endfunction()

# Every target of this build, in the directories below dir.
function(_qv_own_targets dir out)
  get_property(_found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_d ${_subdirs})
    _qv_own_targets(${_d} _below)
    list(APPEND _found ${_below})
  endforeach()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

# Whether a target's own sources (or the headers beside them) need moc.
function(_qv_needs_moc target out)
  get_target_property(_src ${target} SOURCES)
  get_target_property(_dir ${target} SOURCE_DIR)
  set(_files)
  foreach(_s ${_src})
    if(_s MATCHES "[$<>]")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${_s})
      set(_s ${_dir}/${_s})
    endif()
    if(EXISTS ${_s})
      list(APPEND _files ${_s})
      string(REGEX REPLACE "\\.(cpp|cxx|cc)$" ".h" _h ${_s})
      if(EXISTS ${_h})
        list(APPEND _files ${_h})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES _files)
  set(_needs FALSE)
  foreach(_f ${_files})
    file(STRINGS ${_f} _hit REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|\\.moc\"|moc_" LIMIT_COUNT 1)
    if(_hit)
      set(_needs TRUE)
      break()
    endif()
  endforeach()
  set(${out} ${_needs} PARENT_SCOPE)
endfunction()

# Run at the end of the configuration, when every target and link is known,
# so new folders, libraries and tests need nothing here. Each target gets
# the precompiled header of its kind, decided by what it links (and by its
# guards) and by the definitions it gets from this build's targets.
function(qv_precompile_headers)
  _qv_own_targets(${CMAKE_SOURCE_DIR} _all)
  # Written only when its text changes: a file written anew at every
  # configure (every run command) would compile every owner again.
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/pch_owner.cpp
    CONTENT "// Builds the shared precompiled header.\n")
  foreach(_t ${_all})
    get_target_property(_type ${_t} TYPE)
    if(NOT _type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$" OR _t MATCHES "^qv_pch_")
      continue()
    endif()
    # A target that names its own precompiled headers keeps them.
    get_target_property(_own_pch ${_t} PRECOMPILE_HEADERS)
    if(_own_pch)
      continue()
    endif()
    get_target_property(_src ${_t} SOURCES)
    list(FILTER _src INCLUDE REGEX "\\.cpp$")
    list(FILTER _src EXCLUDE REGEX "^(qrc_|.*/qrc_|\\$<)")
    if(NOT _src)
      continue()
    endif()
    get_target_property(_automoc ${_t} AUTOMOC)
    if(_automoc)
      _qv_needs_moc(${_t} _moc)
      if(NOT _moc)
        set_target_properties(${_t} PROPERTIES AUTOMOC OFF)
      endif()
    endif()

    set(_closure)
    _qv_link_closure(${_t} _closure)
    get_target_property(_inc ${_t} INCLUDE_DIRECTORIES)
    if("Qt6::Widgets" IN_LIST _closure AND "Qt6::Sql" IN_LIST _closure
       AND NOT "${_inc}" MATCHES "cmake/no-(widgets|sql)")
      get_target_property(_type ${_t} TYPE)
      if(_type STREQUAL "EXECUTABLE" AND "GTest::gtest" IN_LIST _closure
         AND NOT "benchmark::benchmark" IN_LIST _closure)
        set(_kind tests)
      else()
        set(_kind widgets)
      endif()
    elseif("Qt6::Sql" IN_LIST _closure AND NOT "${_inc}" MATCHES "cmake/no-sql")
      set(_kind steps)
    elseif("Qt6::Core" IN_LIST _closure)
      set(_kind headless)
    else()
      continue()
    endif()
    # Definitions made by this build's own targets (such as QT_NO_EMIT of the
    # invoice model) change what the headers mean: each set has its own.
    set(_defs)
    foreach(_c ${_closure})
      if(TARGET ${_c})
        get_target_property(_imported ${_c} IMPORTED)
        if(NOT _imported)
          get_target_property(_d ${_c} INTERFACE_COMPILE_DEFINITIONS)
          if(_d)
            list(APPEND _defs ${_d})
          endif()
          if(_c STREQUAL _t)
            get_target_property(_d ${_c} COMPILE_DEFINITIONS)
            if(_d)
              list(APPEND _defs ${_d})
            endif()
          endif()
        endif()
      endif()
    endforeach()
    list(FILTER _defs EXCLUDE REGEX "[$<>]")
    list(REMOVE_DUPLICATES _defs)
    list(SORT _defs)
    set(_owner qv_pch_${_kind})
    foreach(_d ${_defs})
      string(MAKE_C_IDENTIFIER "${_d}" _id)
      string(APPEND _owner "_${_id}")
    endforeach()
    if(NOT TARGET ${_owner})
      add_library(${_owner} OBJECT ${CMAKE_BINARY_DIR}/generated/pch_owner.cpp)
      set_target_properties(${_owner} PROPERTIES AUTOMOC OFF)
      target_link_libraries(${_owner} PRIVATE ${QV_PCH_LINKS_${_kind}})
      target_compile_definitions(${_owner} PRIVATE ${_defs})
      if(_kind STREQUAL "tests")
        target_compile_options(${_owner} PRIVATE ${QV_TEST_PROGRAM_OPTIONS})
      endif()
      target_precompile_headers(${_owner} PRIVATE ${QV_PCH_${_kind}})
    endif()
    if(_kind STREQUAL "tests")
      target_compile_options(${_t} PRIVATE ${QV_TEST_PROGRAM_OPTIONS})
    endif()
    target_precompile_headers(${_t} REUSE_FROM ${_owner})
  endforeach()
endfunction()
