# The control set and the feedback components.
target_sources(app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/date_picker_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/error_value.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feedback.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feedback_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/feedback_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/routed_screen_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routed_screen_model.h
  ${CMAKE_CURRENT_LIST_DIR}/snack_bar_host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/time_picker_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/widget_texts.cpp
)

# The generated QML type registration includes these headers by bare name.
target_include_directories(app PRIVATE ${CMAKE_CURRENT_LIST_DIR})

velmorant_qml(
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppBadge.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppBottomSheet.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppButton.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppCard.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppCheckBox.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppChip.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppDatePicker.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppDialog.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppDivider.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppDropDown.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppFab.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppIcon.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppIconButton.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppListRow.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppMenu.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppMenuItem.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppNavigationBar.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppNavigationRail.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppProgressIndicator.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppRadioButton.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppScaffold.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppStackView.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppSwitch.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppTextField.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppTimePicker.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppToolTip.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppTopBar.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/PointerBlocker.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/Elevation.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/StateLayer.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/StatusPill.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppTabBar.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppScrollBar.qml
  ${CMAKE_CURRENT_LIST_DIR}/controls/AppTextArea.qml
  ${CMAKE_CURRENT_LIST_DIR}/feedback/AppSnackBarHost.qml
  ${CMAKE_CURRENT_LIST_DIR}/feedback/AsyncView.qml
  ${CMAKE_CURRENT_LIST_DIR}/feedback/EmptyState.qml
  ${CMAKE_CURRENT_LIST_DIR}/feedback/FittedText.qml
  ${CMAKE_CURRENT_LIST_DIR}/feedback/SnackBar.qml
  ${CMAKE_CURRENT_LIST_DIR}/ScrollingForm.qml
)
