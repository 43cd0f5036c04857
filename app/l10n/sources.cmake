# The text classes of the three languages, generated at build time from app_<language>.json and the
# features' <feature>_<language>.json. The generator fails the build when a language misses a text or a placeholder differs between them.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(velmorant_l10n_languages es en pt)
set(velmorant_l10n_sources_dir "${CMAKE_CURRENT_LIST_DIR}")
set(velmorant_l10n_generated_dir "${CMAKE_CURRENT_BINARY_DIR}/l10n/generated")

set(velmorant_l10n_inputs "${velmorant_l10n_sources_dir}/generate_texts.py")
set(velmorant_l10n_outputs
  "${velmorant_l10n_generated_dir}/app_localizations.h"
  "${velmorant_l10n_generated_dir}/app_localizations.cpp")
foreach(language IN LISTS velmorant_l10n_languages)
  # app_<language>.json holds the shared texts; each feature keeps its own <feature>_<language>.json.
  file(GLOB velmorant_l10n_language_sources CONFIGURE_DEPENDS "${velmorant_l10n_sources_dir}/*_${language}.json")
  list(APPEND velmorant_l10n_inputs ${velmorant_l10n_language_sources})
  list(APPEND velmorant_l10n_outputs
    "${velmorant_l10n_generated_dir}/app_localizations_${language}.h"
    "${velmorant_l10n_generated_dir}/app_localizations_${language}.cpp")
endforeach()
list(JOIN velmorant_l10n_languages "," velmorant_l10n_language_list)

add_custom_command(
  OUTPUT ${velmorant_l10n_outputs}
  COMMAND Python3::Interpreter "${velmorant_l10n_sources_dir}/generate_texts.py"
          --source-dir "${velmorant_l10n_sources_dir}"
          --languages "${velmorant_l10n_language_list}"
          --template en
          --output-dir "${velmorant_l10n_generated_dir}"
  DEPENDS ${velmorant_l10n_inputs}
  COMMENT "Generating the texts in ${velmorant_l10n_language_list}"
  VERBATIM)

target_sources(app PRIVATE ${velmorant_l10n_outputs})
target_include_directories(app PUBLIC "${CMAKE_CURRENT_BINARY_DIR}")
# Qt 6.4's type registration includes each QML_ELEMENT header by its bare file name.
target_include_directories(app PRIVATE "${velmorant_l10n_generated_dir}")
