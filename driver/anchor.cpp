namespace lv_driver_anchor {}
