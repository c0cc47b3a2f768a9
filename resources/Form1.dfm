# The main window: settings, then the components in creation order.
object Form1: TForm1
  Left = 256
  Top = 186
  Width = 870
  Height = 480
  Caption = 'Velmora'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Menu = MainMenu1
  PixelsPerInch = 96
  TextHeight = 13
  object Image1: TImage
    Left = 16
    Top = 20
    Width = 305
    Height = 377
    Picture.Data = @Image1.Picture.Data
    Stretch = True
  end
  object Memo1: TMemo
    Left = 328
    Top = 20
    Width = 525
    Height = 377
    Lines.Strings = ('Memo1')
    ScrollBars = ssBoth
    TabOrder = 0
  end
  object MainMenu1: TMainMenu
    object Plik1: TMenuItem
      Caption = 'Plik'
      object Wczytajpliktekstowyautomatycznie1: TMenuItem
        Caption = 'Wczytaj plik tekstowy automatycznie'
        OnClick = Wczytajpliktekstowyautomatycznie1Click
      end
      object Wczytajobraz1: TMenuItem
        Caption = 'Wczytaj obraz'
        OnClick = Wczytajobraz1Click
      end
      object Wczytajpliktekstowywspak1: TMenuItem
        Caption = 'Wczytaj plik tekstowy wspak'
        OnClick = Wczytajpliktekstowywspak1Click
      end
    end
    object Wyjscie1: TMenuItem
      Caption = 'Wyjście'
      OnClick = Wyjscie1Click
    end
  end
  object OpenDialog1: TOpenDialog
  end
  object SaveDialog1: TSaveDialog
  end
end
