# The empty register (DatabaseTemplate) is made at build time from one schema and embedded into
# vanteo_data as bytes, so the program writes it without running any statement. The schema is
# resources/register-schema.sql with the build settings filled in and the trainee table written
# in from the trainee column table (data/TraineeColumns), the one place that lists the columns.
set(VANTEO_SCHEMA_REST_SQL "${VANTEO_GENERATED_DIR}/register-schema-rest.sql")
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/resources/register-schema.sql" "${VANTEO_SCHEMA_REST_SQL}" @ONLY)

add_executable(vanteo_make_register_schema "${CMAKE_CURRENT_SOURCE_DIR}/tools/make_register_schema.cpp"
  "${CMAKE_CURRENT_SOURCE_DIR}/src/data/TraineeColumns.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/src/data/QuoteName.cpp")
target_include_directories(vanteo_make_register_schema PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/src")
target_link_libraries(vanteo_make_register_schema PRIVATE Qt6::Core)
target_compile_features(vanteo_make_register_schema PRIVATE cxx_std_20)
set_target_properties(vanteo_make_register_schema PROPERTIES AUTOMOC OFF AUTORCC OFF)

set(VANTEO_TEMPLATE_SQL "${VANTEO_GENERATED_DIR}/register-template.sql")
add_custom_command(
  OUTPUT "${VANTEO_TEMPLATE_SQL}"
  COMMAND vanteo_make_register_schema "${VANTEO_SCHEMA_REST_SQL}" "${VANTEO_TEMPLATE_SQL}"
  DEPENDS vanteo_make_register_schema "${VANTEO_SCHEMA_REST_SQL}"
  COMMENT "Writing the register schema from the trainee column table"
  VERBATIM)

add_executable(vanteo_make_template "${CMAKE_CURRENT_SOURCE_DIR}/tools/make_template.cpp")
target_link_libraries(vanteo_make_template PRIVATE SQLite::SQLite3)
target_compile_features(vanteo_make_template PRIVATE cxx_std_20)
set_target_properties(vanteo_make_template PROPERTIES AUTOMOC OFF AUTORCC OFF)

set(VANTEO_TEMPLATE_FILE "${VANTEO_GENERATED_DIR}/DatabaseTemplate.mdb")
set(VANTEO_TEMPLATE_CPP "${VANTEO_GENERATED_DIR}/DatabaseTemplateData.cpp")
add_custom_command(
  OUTPUT "${VANTEO_TEMPLATE_FILE}" "${VANTEO_TEMPLATE_CPP}"
  COMMAND vanteo_make_template "${VANTEO_TEMPLATE_SQL}" "${VANTEO_TEMPLATE_FILE}" "${VANTEO_TEMPLATE_CPP}"
  DEPENDS vanteo_make_template "${VANTEO_TEMPLATE_SQL}"
  COMMENT "Making the empty register template"
  VERBATIM)
