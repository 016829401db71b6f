<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>kestrane::Startup</name>
    <message>
        <source>Kestrane could not start: %1</source>
        <translation>Kestrane не удалось запустить: %1</translation>
    </message>
</context>
<context>
    <name>kestrane::TMainForm</name>
    <message>
        <source>velocity block-section</source>
        <translation>скоростной блок-разрез</translation>
    </message>
    <message>
        <source>Use right click on mainmenu for hints</source>
        <translation>Правый щелчок по пункту главного меню показывает подсказку</translation>
    </message>
    <message>
        <source>Save changes to project?</source>
        <translation>Сохранить изменения в проекте?</translation>
    </message>
    <message>
        <source>The settings could not be written: %1</source>
        <translation>Не удалось записать настройки: %1</translation>
    </message>
    <message>
        <source>Reset all settings to their defaults? The program will close and start with the default settings next time.</source>
        <translation>Сбросить все настройки? Программа закроется и при следующем запуске начнёт работу с настройками по умолчанию.</translation>
    </message>
    <message>
        <source>Reload software</source>
        <translation>Перезапустите программу</translation>
    </message>
</context>
</TS>
