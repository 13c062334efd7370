# Run after DPF's LV2 Turtle generator (cmake -P), in the bundle folder:
#   -DPRESETS=presets.ttl -DNAMES=factory-programs.tsv -DURI=<plug-in URI>
# 1. DPF 1.6 closes a preset's list of port values at the first output parameter, as if
#    outputs came last; Rotanova's outputs (Playhead, Running) sit at indices 2 and 3, so
#    the rest of the list would start a statement of its own, which is not Turtle. The
#    list is joined again.
# 2. The presets are grouped in banks by kind (drums, melodic), as the page's menu groups
#    them, so hosts that show LV2 banks list them that way.
file(READ "${PRESETS}" text)
string(REPLACE "    ] .\n\n    [\n" "    ] ,\n    [\n" text "${text}")

file(STRINGS "${NAMES}" programs ENCODING UTF-8)
set(banks "")
foreach(line IN LISTS programs)
  string(REPLACE "\t" ";" fields "${line}")
  list(GET fields 0 index)
  list(GET fields 1 kind)
  if(kind STREQUAL "drums" OR kind STREQUAL "melodic")
    math(EXPR number "${index} + 1")
    string(LENGTH "${number}" digits)
    while(digits LESS 3)
      set(number "0${number}")
      string(LENGTH "${number}" digits)
    endwhile()
    string(APPEND banks "<${URI}#preset${number}> pset:bank <${URI}#bank-${kind}> .\n")
  endif()
endforeach()

string(APPEND text "
@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .

<${URI}#bank-drums>
    a pset:Bank ;
    rdfs:label \"Drum presets\" .

<${URI}#bank-melodic>
    a pset:Bank ;
    rdfs:label \"Melodic presets\" .

${banks}")
file(WRITE "${PRESETS}" "${text}")
