# Helpers shared by the subsystem folders.

# qv_add_library(NAME DEPS...): one static library per subsystem folder, made of every
# source file in that folder (new files are picked up without editing this list), except
# those of a subfolder with a CMakeLists.txt of its own (a program of its own).
function(qv_add_library name)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB_RECURSE _own_builds ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(_build ${_own_builds})
    get_filename_component(_folder ${_build} DIRECTORY)
    foreach(_source ${_sources})
      cmake_path(IS_PREFIX _folder ${_source} _inside)
      if(_inside)
        list(REMOVE_ITEM _sources ${_source})
      endif()
    endforeach()
  endforeach()
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# qv_add_tests(LIBS...): every tst_*.cpp in the calling folder becomes its own QtTest
# executable, registered with ctest under the folder's path below tests/ and the test's
# name ("window/files/tst_filetable"), labelled with the subsystem ("window").
function(qv_add_tests)
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  file(RELATIVE_PATH _area ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" _prefix ${_area})
  string(REGEX REPLACE "/.*" "" _label ${_area})
  foreach(_src ${_tests})
    get_filename_component(_name ${_src} NAME_WE)
    set(_target ${_prefix}_${_name})
    add_executable(${_target} ${_src})
    target_link_libraries(${_target} PRIVATE Qt6::Test ${ARGN})
    target_include_directories(${_target} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${_target} PRIVATE
      QV_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
      QV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_test(NAME ${_area}/${_name} COMMAND ${_target})
    set_tests_properties(${_area}/${_name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
      LABELS ${_label})
  endforeach()
endfunction()

# The exFAT test volume (scripts/test-volume), mounted once per ctest run by the fixture
# "exfat-volume" of tests/engine. qv_use_test_volume(TEST...) makes the tests of the calling
# folder require it; they find the mount point in QV_EXFAT_DIR.
set(QV_TEST_VOLUME_DIR ${CMAKE_BINARY_DIR}/test-volume)
function(qv_use_test_volume)
  foreach(_test ${ARGN})
    if(NOT TEST ${_test})
      continue()
    endif()
    set_property(TEST ${_test} APPEND PROPERTY ENVIRONMENT "QV_EXFAT_DIR=${QV_TEST_VOLUME_DIR}/mnt")
    set_property(TEST ${_test} APPEND PROPERTY FIXTURES_REQUIRED exfat-volume)
  endforeach()
endfunction()
