# Installs the pinned official client next to the tests in the build folder, then runs them.
# Inputs: SOURCE_DIR, WORK_DIR, NPM, NODE.
file(MAKE_DIRECTORY "${WORK_DIR}")
file(GLOB tests "${SOURCE_DIR}/*.mjs")
file(COPY "${SOURCE_DIR}/package.json" "${SOURCE_DIR}/package-lock.json" ${tests}
     DESTINATION "${WORK_DIR}")
if(NOT EXISTS "${WORK_DIR}/node_modules/.package-lock.json"
   OR "${SOURCE_DIR}/package-lock.json" IS_NEWER_THAN "${WORK_DIR}/node_modules/.package-lock.json")
  execute_process(COMMAND "${NPM}" ci --no-audit --no-fund --ignore-scripts
                  WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE installed)
  if(NOT installed EQUAL 0)
    message(FATAL_ERROR "npm ci failed (${installed})")
  endif()
endif()
# One file at a time: each starts the program, which is one copy per session bus.
file(GLOB run_tests "${WORK_DIR}/*.test.mjs")
foreach(test IN LISTS run_tests)
  execute_process(COMMAND "${NODE}" --test --test-reporter=spec "${test}"
                  WORKING_DIRECTORY "${WORK_DIR}" RESULT_VARIABLE passed)
  if(NOT passed EQUAL 0)
    message(FATAL_ERROR "${test} failed (${passed})")
  endif()
endforeach()
