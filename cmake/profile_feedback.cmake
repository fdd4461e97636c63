# The assembler is optimised with profile feedback (GCC, Release): a copy of it built with
# instrumentation assembles the bundled example and the golden cases' sources, and its
# profile tells the real build which branches go which way and which paths are hot. The
# programs' outputs do not depend on it; only their speed does.
option(KORA_PROFILE_FEEDBACK
       "Optimise the assembler with a profile of it assembling the bundled sources (GCC)" ON)

if(NOT KORA_PROFILE_FEEDBACK OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
   OR NOT CMAKE_BUILD_TYPE STREQUAL "Release" OR KORA_SANITIZE OR KORA_BUILD_FUZZER)
  return()
endif()

include(ExternalProject)
# Under make the training build takes part in the build's own job slots.
if(CMAKE_GENERATOR MATCHES "Makefiles")
  set(training_build_command $(MAKE) kora)
else()
  set(training_build_command ${CMAKE_COMMAND} --build <BINARY_DIR> --target kora)
endif()
set(training_build ${PROJECT_BINARY_DIR}/profile-training)
set(profile_dir ${PROJECT_BINARY_DIR}/profile)
set(trained_stamp ${profile_dir}/trained.stamp)
# Profile files are named by object file, taken relative to each build's own directory, so
# that the two builds' names meet.
ExternalProject_Add(kora_training_build
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${training_build}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DKORA_PROFILE_FEEDBACK=OFF -DKORA_BUILD_TESTS=OFF
             -DKORA_BUILD_BENCHMARKS=OFF -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
             "-DCMAKE_CXX_FLAGS=-fprofile-generate=${profile_dir} -fprofile-prefix-path=${training_build} -fprofile-update=single"
  BUILD_COMMAND ${training_build_command}
  BUILD_BYPRODUCTS ${training_build}/kora
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)
add_custom_command(OUTPUT ${trained_stamp}
  COMMAND ${CMAKE_COMMAND} -DKORA=${training_build}/kora -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -DPROFILE_DIR=${profile_dir} -DWORK_DIR=${PROJECT_BINARY_DIR}/profile-runs
          -P ${PROJECT_SOURCE_DIR}/cmake/profile_training.cmake
  DEPENDS ${training_build}/kora ${PROJECT_SOURCE_DIR}/cmake/profile_training.cmake
  COMMENT "Profiling the assembler on the bundled sources")
add_custom_target(kora_profile DEPENDS ${trained_stamp})
add_dependencies(kora_profile kora_training_build)

# A profile made afresh recompiles nothing by itself: an object keeps the profile it was
# built with until its sources change (the training build, rebuilt from the same sources
# first, then matches it), and a clean build takes the fresh one throughout.
#
# The assembler's own code; the other programs are not profiled. A function the training
# never ran has no profile, which is no fault.
# The link is given the profile too: with link-time optimisation that is where the code is
# finally optimised.
set(profile_use -fprofile-use=${profile_dir} -fprofile-prefix-path=${PROJECT_BINARY_DIR}
    -Wno-missing-profile)
foreach(target kora_tool kora_platform kora_isa kora_core kora)
  add_dependencies(${target} kora_profile)
  target_compile_options(${target} PRIVATE ${profile_use})
endforeach()
target_link_options(kora PRIVATE ${profile_use})
