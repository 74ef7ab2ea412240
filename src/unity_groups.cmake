# The batches of files the core and the windows compile in (VORN_UNITY), made folder by folder:
# each folder is cut into ceil(n/16) batches of near-equal size in the order of its file names.
# A file added to or removed from one folder can then change only that folder's batches, never
# bring two files of other folders into one batch (tests/support/batch_groups.cmake checks it).
#   vorn_unity_groups(OUT ROOT FILES...) sets OUT to "file|group" pairs, ROOT being the folder
#   the files' names are taken relative to.
function(vorn_unity_groups out root)
  set(folders)
  foreach(f IN LISTS ARGN)
    file(RELATIVE_PATH rel "${root}" "${f}")
    get_filename_component(dir "${rel}" DIRECTORY)
    string(REPLACE "/" "_" dir "${dir}")
    list(APPEND folders "${dir}")
    list(APPEND "files_${dir}" "${f}")
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(pairs)
  foreach(dir IN LISTS folders)
    set(files ${files_${dir}})
    list(SORT files)
    list(LENGTH files n)
    math(EXPR batches "(${n} + 15) / 16")
    set(i 0)
    foreach(f IN LISTS files)
      math(EXPR b "${i} * ${batches} / ${n}")
      list(APPEND pairs "${f}|${dir}_${b}")
      math(EXPR i "${i} + 1")
    endforeach()
  endforeach()
  set(${out} "${pairs}" PARENT_SCOPE)
endfunction()
