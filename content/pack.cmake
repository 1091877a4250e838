# Packs one archive of the game's content:
#   cmake -DZIP=<zip program> -DSOURCE=<text folder> -DSTAGE=<folder> -DOUTPUT=<x.pak> "-DEXTRA=<from>=><to>|..." -P pack.cmake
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

# Every folder and file, each folder before what it holds, in one order whatever the file
# system's listing order.
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${STAGE}" "${STAGE}/*")
list(SORT entries)
get_filename_component(out_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
# A fixed time keeps the archive the same from build to build.
execute_process(COMMAND touch -h -d "2000-01-01 00:00:00" -- ${entries}
                WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE status)
# Stored, not deflated: the game reads every file it opens whole, and inflating the fonts
# alone took longer than anything else the start-up reads (the archives stay small: 1.2 MB).
if(status EQUAL 0)
  file(REMOVE "${OUTPUT}.part")
  execute_process(
    COMMAND "${ZIP}" -q -0 -X "${OUTPUT}.part" -- ${entries}
    WORKING_DIRECTORY "${STAGE}"
    RESULT_VARIABLE status)
endif()
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}.part")
  message(FATAL_ERROR "Packing ${OUTPUT} failed")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
