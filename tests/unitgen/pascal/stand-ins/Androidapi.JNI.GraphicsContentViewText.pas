unit Androidapi.JNI.GraphicsContentViewText;

{ A stand-in for the RTL's unit of android.content, android.graphics, android.text and android.view:
  only the class that the Android test library uses, as the two interfaces and the import class that
  the real unit declares for it. }

interface

uses
  Androidapi.JNIBridge;

type
  JContextClass = interface(JObjectClass)
    ['{5E0F4C11-7A3B-4C5D-9E21-0A1B2C3D4E11}']
  end;

  JContext = interface(JObject)
    ['{5E0F4C11-7A3B-4C5D-9E21-0A1B2C3D4E12}']
  end;

  TJContext = class(TJavaGenericImport<JContextClass, JContext>) end;

implementation

end.
