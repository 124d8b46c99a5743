# Input of the canvas view: records and jobs, gestures, paint time on a view
# hosted in a real window; pressure and velocity as plain logic.
orv_add_test(paint_input_test
  SOURCES input_fixture.h input_events_test.cpp input_gesture_test.cpp input_time_test.cpp
  LIBS orv_view_test_support LABELS qml)

orv_add_test(paint_input_press_test
  SOURCES input_press_test.cpp
  LIBS orv_engine_paint LABELS unit)
