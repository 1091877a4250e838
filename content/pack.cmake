# Packs one archive of the game's content:
#   cmake -DSOURCE=<text folder> -DSTAGE=<folder> -DOUTPUT=<x.pak> "-DEXTRA=<from>=><to>|..." -P pack.cmake
# The stage gets the text folder's tree (when there is one) and each built or copied file at
# its place inside the archive, then becomes a zip whose paths are relative to the stage.
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
if(SOURCE AND IS_DIRECTORY "${SOURCE}")
  file(COPY "${SOURCE}/" DESTINATION "${STAGE}")
endif()

if(EXTRA)
  string(REPLACE "|" ";" pairs "${EXTRA}")
  foreach(pair IN LISTS pairs)
    string(REPLACE "=>" ";" ends "${pair}")
    list(GET ends 0 from)
    list(GET ends 1 to)
    get_filename_component(folder "${STAGE}/${to}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${from}" "${STAGE}/${to}")
  endforeach()
endif()

file(GLOB entries RELATIVE "${STAGE}" "${STAGE}/*")
list(SORT entries)
get_filename_component(out_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
# A fixed time keeps the archive the same from build to build.
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E tar cf "${OUTPUT}.part" --format=zip "--mtime=2000-01-01 00:00:00 UTC" -- ${entries}
  WORKING_DIRECTORY "${STAGE}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}.part")
  message(FATAL_ERROR "Packing ${OUTPUT} failed")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
