# The appointment pages: agenda, forms, appointment page and the owner's list, with their controller.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/controllers/appointment_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/appointment_form_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/appointment_form_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/screens/owner_appointment_form_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/owner_appointment_form_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/screens/owner_appointments_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/owner_appointments_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/screens/slot_choice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/staff_agenda_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/staff_agenda_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/screens/staff_appointment_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/staff_appointment_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/widgets/appointment_labels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widgets/appointment_labels.h
)
# The generated QML type registration includes headers by bare name.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/screens ${CMAKE_CURRENT_LIST_DIR}/widgets)
velmorant_qml(
  ${CMAKE_CURRENT_LIST_DIR}/screens/AppointmentFormScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/screens/OwnerAppointmentFormScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/screens/OwnerAppointmentsScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/screens/StaffAgendaScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/screens/StaffAppointmentScreen.qml
  ${CMAKE_CURRENT_LIST_DIR}/widgets/AppointmentRow.qml
  ${CMAKE_CURRENT_LIST_DIR}/widgets/AppointmentStatusChip.qml
  ${CMAKE_CURRENT_LIST_DIR}/widgets/SlotPicker.qml
)
