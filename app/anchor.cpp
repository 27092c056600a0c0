namespace lv_app_anchor {}
